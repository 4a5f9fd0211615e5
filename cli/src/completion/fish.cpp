/*
 * Writes the fish completion. A helper function replays the typed tokens to find the key of the
 * command reached. Each candidate gets its own complete line, guarded by a condition that compares
 * that key with its entry's key. The script first erases earlier completions for the program and
 * turns off file completion, so only these candidates are offered.
 */
#include <sstream>

#include "completion/scripts.h"

namespace ombrivale::cli::completion {
namespace {

void write_walk_arms(std::ostream& s, const std::vector<CommandEntry>& table) {
    for (const auto& entry : table) {
        for (const auto& [word, key] : entry.subcommands)
            s << "            case " << fish_quote(entry.key + "::" + word.text) << "\n"
              << "                set cmd " << fish_quote(key) << "\n";
        if (entry.value_options.empty()) continue;
        std::vector<std::string> patterns;
        for (const auto& name : entry.value_options) patterns.push_back(fish_quote(entry.key + "::" + name));
        // fish's case takes several patterns on one line, so all of a command's value options
        // share one arm.
        s << "            case " << joined(patterns, " ") << "\n"
          << "                set skip 1\n";
    }
}

std::string option_flag(const std::string& name) {
    // -l takes the long name without "--" and -s the short one without "-": --out gives -l 'out'.
    return name.starts_with("--") ? "-l " + fish_quote(name.substr(2)) : "-s " + fish_quote(name.substr(1));
}

}  // namespace

std::string fish_script(std::string_view program, const std::vector<CommandEntry>& table) {
    const std::string name(program);
    const std::string function = "__" + name + "_command";
    std::ostringstream s;
    // commandline -opc gives the tokens before the one being completed; the first token, the
    // program, is erased before the walk.
    s << "# fish completion for " << program << "\n"
      << "function " << function << "\n"
      << "    set -l cmd " << fish_quote(name) << "\n"
      << "    set -l skip 0\n"
      << "    set -l tokens (commandline -opc)\n"
      << "    set -e tokens[1]\n"
      << "    for word in $tokens\n"
      << "        if test $skip = 1\n"
      << "            set skip 0\n"
      << "            continue\n"
      << "        end\n"
      << "        switch \"$cmd::$word\"\n";
    write_walk_arms(s, table);
    s << "        end\n"
      << "    end\n"
      << "    echo $cmd\n"
      << "end\n\n"
      << "complete -c " << name << " -e\n"
      << "complete -c " << name << " -f\n";
    for (const auto& entry : table) {
        // The helper runs at each completion, and the line applies only when the key it echoes
        // equals this entry's key.
        const std::string here = "-n " + fish_quote("test (" + function + ") = " + entry.key);
        for (const auto& [word, key] : entry.subcommands)
            s << "complete -c " << name << " " << here << " -a " << fish_quote(word.text) << " -d "
              << fish_quote(word.help) << "\n";
        if (!entry.choices.empty())
            s << "complete -c " << name << " " << here << " -a " << fish_quote(joined(entry.choices, " ")) << "\n";
        for (const auto& option : entry.options) {
            // An option that takes a value gets -r, meaning a value is required, and -F, which
            // brings file names back for that value despite the -f above.
            bool takes_value = std::ranges::find(entry.value_options, option.text) != entry.value_options.end();
            s << "complete -c " << name << " " << here << " " << option_flag(option.text)
              << (takes_value ? " -r -F" : "") << " -d " << fish_quote(option.help) << "\n";
        }
    }
    return s.str();
}

}  // namespace ombrivale::cli::completion
