/*
 * Picks the writer for the requested shell and holds the helpers the writers share. These are
 * three quoting styles for single-quoted strings, joining of words, a command's plain words and
 * option names, and the case arms for the bash script's word walk. The table is rebuilt from the
 * tree on each call to script. The tree's name is the program the script registers for.
 */
#include "completion/completion.h"

#include "completion/scripts.h"

#include <ostream>

namespace ombrivale::cli::completion {

std::string script(const CLI::App& tree, Shell shell) {
    auto table = command_table(tree);
    const std::string& program = tree.get_name();
    switch (shell) {
        case Shell::Bash: return bash_script(program, table);
        case Shell::Elvish: return elvish_script(program, table);
        case Shell::Fish: return fish_script(program, table);
        case Shell::Powershell: return powershell_script(program, table);
        case Shell::Zsh: return zsh_script(program, table);
    }
    // Reached only for a value outside the listed shells, which gives an empty script.
    return {};
}

std::string posix_quote(std::string_view text) {
    std::string out = "'";
    // A quote cannot sit inside '...', so it closes the string, adds an escaped quote and reopens
    // it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string fish_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string doubled_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Written as elvish and PowerShell expect inside single quotes, with the quote doubled:
        // it's becomes 'it''s'.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string out;
    for (const auto& word : words) {
        if (!out.empty()) out += separator;
        out += word;
    }
    return out;
}

std::vector<std::string> plain_words(const CommandEntry& entry) {
    std::vector<std::string> words;
    for (const auto& [word, key] : entry.subcommands) words.push_back(word.text);
    // Subcommand names come first, then a positional's choices.
    words.insert(words.end(), entry.choices.begin(), entry.choices.end());
    return words;
}

std::vector<std::string> option_names(const CommandEntry& entry) {
    std::vector<std::string> names;
    for (const auto& option : entry.options) names.push_back(option.text);
    return names;
}

void write_posix_walk_arms(std::ostream& s, const std::vector<CommandEntry>& table) {
    for (const auto& entry : table) {
        for (const auto& [word, key] : entry.subcommands)
            s << "            " << posix_quote(entry.key + "::" + word.text) << ") cmd=" << posix_quote(key) << " ;;\n";
        if (entry.value_options.empty()) continue;
        std::vector<std::string> patterns;
        for (const auto& name : entry.value_options) patterns.push_back(posix_quote(entry.key + "::" + name));
        // All value options of one command share one arm, for instance 'prog::-o'|'prog::--out')
        // skip=1 ;;.
        s << "            " << joined(patterns, "|") << ") skip=1 ;;\n";
    }
}

}  // namespace ombrivale::cli::completion
