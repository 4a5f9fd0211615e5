/*
 * Builds a zsh completion function named _ followed by the program, from the command table. The
 * generated loop walks the typed words with a case on "<cmd>::<word>" whose arms come from
 * write_posix_walk_arms. A second case on the resulting command fills plain and opts, and
 * _describe offers one of them. The closing test calls the function directly when zsh runs it as
 * the autoloaded function, and otherwise registers it with compdef.
 */
#include <sstream>

#include "completion/scripts.h"

namespace ombrivale::cli::completion {
namespace {

// "name:help" as _describe reads it; a colon in the name would end it early.
std::string described(const Word& word) {
    // Each colon in the name gets a backslash in front, so text a:b with help h becomes a\:b:h.
    // Colons in the help are left as they are.
    std::string name;
    for (char c : word.text) {
        if (c == ':') name += '\\';
        name += c;
    }
    return posix_quote(name + ":" + word.help);
}

void write_candidates(std::ostream& s, const CommandEntry& entry) {
    std::vector<std::string> plain, opts;
    for (const auto& [word, key] : entry.subcommands) plain.push_back(described(word));
    // Choices carry no help, so they are quoted bare, without a colon.
    for (const auto& choice : entry.choices) plain.push_back(posix_quote(choice));
    for (const auto& option : entry.options) opts.push_back(described(option));
    s << "        " << posix_quote(entry.key) << ")\n"
      << "            plain=(" << joined(plain, " ") << ")\n"
      << "            opts=(" << joined(opts, " ") << ")\n"
      << "            ;;\n";
}

}  // namespace

std::string zsh_script(std::string_view program, const std::vector<CommandEntry>& table) {
    const std::string function = "_" + std::string(program);
    std::ostringstream s;
    // The loop starts at 2 because zsh's words array is 1-based and words[1] is the command
    // itself. Only words before CURRENT, the one being completed, are walked.
    s << "#compdef " << program << "\n\n"
      << function << "() {\n"
      << "    local cmd=" << posix_quote(program) << " skip= word i\n"
      << "    local -a plain opts\n"
      << "    for (( i = 2; i < CURRENT; i++ )); do\n"
      << "        word=${words[i]}\n"
      << "        if [[ -n $skip ]]; then skip=; continue; fi\n"
      << "        case \"$cmd::$word\" in\n";
    write_posix_walk_arms(s, table);
    s << "        esac\n"
      << "    done\n"
      << "    [[ -n $skip ]] && return 1\n"
      << "    case $cmd in\n";
    for (const auto& entry : table) write_candidates(s, entry);
    s << "    esac\n"
      << "    if [[ ${words[CURRENT]} == -* || ${#plain} -eq 0 ]]; then\n"
      << "        _describe -t options 'option' opts\n"
      << "    else\n"
      << "        _describe -t commands 'command' plain\n"
      << "    fi\n"
      << "}\n\n"
      << "if [ \"$funcstack[1]\" = \"" << function << "\" ]; then\n"
      << "    " << function << " \"$@\"\n"
      << "else\n"
      << "    compdef " << function << " " << program << "\n"
      << "fi\n";
    return s.str();
}

}  // namespace ombrivale::cli::completion
