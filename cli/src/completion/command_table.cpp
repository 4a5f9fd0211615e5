/*
 * Flattens a CLI11 command tree into CommandEntry records by a depth-first walk from the root.
 * describe writes the entry for one command, then recurses into each subcommand whose group is not
 * empty, so a parent always comes before its children in the table. Keys grow by "__" plus the
 * subcommand's name. The root's non-positional options, except help and version, are gathered once
 * and appended to every entry below the root.
 */
#include "completion/command_table.h"

namespace ombrivale::cli::completion {
namespace {

std::vector<std::string> spellings(const CLI::Option& opt) {
    std::vector<std::string> names;
    for (const auto& name : opt.get_snames()) names.push_back("-" + name);
    for (const auto& name : opt.get_lnames()) names.push_back("--" + name);
    return names;
}

// A closed set of values shows in the tree as the end of the option's type text, "{a,b,c}".
std::vector<std::string> choices_of(const CLI::Option& opt) {
    std::string type = opt.get_type_name();
    auto open = type.rfind('{');
    // A type text that does not end in a brace set gives no choices; one ending in "{json,table}"
    // gives json and table.
    if (open == std::string::npos || !type.ends_with('}')) return {};
    // Drops both braces: starts at open + 1 and takes size - open - 2 characters.
    std::string set = type.substr(open + 1, type.size() - open - 2);
    std::vector<std::string> choices;
    std::size_t start = 0;
    for (std::size_t comma; (comma = set.find(',', start)) != std::string::npos; start = comma + 1)
        choices.push_back(set.substr(start, comma - start));
    choices.push_back(set.substr(start));
    return choices;
}

void add_options(CommandEntry& entry, const std::vector<const CLI::Option*>& options) {
    for (const CLI::Option* opt : options) {
        for (auto& name : spellings(*opt)) {
            // Each spelling of an option that takes at least one value makes the next word its
            // value.
            if (opt->get_expected_max() > 0) entry.value_options.push_back(name);
            entry.options.push_back({std::move(name), opt->get_description()});
        }
    }
}

void describe(const CLI::App& app, const std::string& key, const std::vector<const CLI::Option*>& globals,
              std::vector<CommandEntry>& table) {
    CommandEntry entry{key, {}, {}, {}, {}};
    add_options(entry, app.get_options([](const CLI::Option* opt) { return opt->nonpositional(); }));
    // Globals are added only below the root; the root already lists them among its own options.
    if (app.get_parent() != nullptr) add_options(entry, globals);
    for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->get_positional(); }))
        for (auto& choice : choices_of(*opt)) entry.choices.push_back(std::move(choice));

    std::vector<const CLI::App*> visible;
    // A subcommand with an empty group is hidden, so it gets neither an entry nor a move.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); })) {
        entry.subcommands.push_back({{sub->get_name(), sub->get_description()}, key + "__" + sub->get_name()});
        visible.push_back(sub);
    }
    table.push_back(std::move(entry));
    // Children are described only after this entry is pushed, which keeps the parent-before-child
    // order.
    for (const CLI::App* sub : visible) describe(*sub, key + "__" + sub->get_name(), globals, table);
}

}  // namespace

std::vector<CommandEntry> command_table(const CLI::App& tree) {
    // Help and version are left out so they are not copied into the subcommands' entries.
    auto globals = tree.get_options([&tree](const CLI::Option* opt) {
        return opt->nonpositional() && opt != tree.get_help_ptr() && opt != tree.get_version_ptr();
    });
    std::vector<CommandEntry> table;
    describe(tree, tree.get_name(), globals, table);
    return table;
}

}  // namespace ombrivale::cli::completion
