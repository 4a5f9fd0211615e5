/*
 * Writes the elvish completer as a named function that holds four maps keyed by command key. They
 * hold the moves from a word to the next key, the options that take a value, the plain words, and
 * the option names. The function walks the words between the program name and the one being
 * completed, following moves and skipping option values. It then puts each candidate that starts
 * with the last word. The maps are literals, so the table is fixed when the script is written.
 */
#include <sstream>

#include "completion/scripts.h"

namespace ombrivale::cli::completion {
namespace {

std::string list_of(const std::vector<std::string>& words) {
    std::vector<std::string> quoted;
    for (const auto& word : words) quoted.push_back(doubled_quote(word));
    return "[" + joined(quoted, " ") + "]";
}

// [&'<command>'=<value of that command> ...]
template <class ValueOf>
void write_map(std::ostream& s, const char* name, const std::vector<CommandEntry>& table, ValueOf value_of) {
    s << "    var " << name << " = [\n";
    // Keyed by each command's key, so $moves[$cmd] and the other maps are looked up by the command
    // reached.
    for (const auto& entry : table) s << "        &" << doubled_quote(entry.key) << "=" << value_of(entry) << "\n";
    s << "    ]\n";
}

std::string moves_of(const CommandEntry& entry) {
    // Starts as "[&" so that a command without subcommands gets "[&]", elvish's empty map, not an
    // empty list.
    std::string map = "[&";
    for (const auto& [word, key] : entry.subcommands) {
        // A size above 2 means a pair is already in, so the next pair needs " &" before it.
        if (map.size() > 2) map += " &";
        map += doubled_quote(word.text) + "=" + doubled_quote(key);
    }
    return map + "]";
}

}  // namespace

// The completer is a named function, so it can be called directly; the last line hands it to the
// line editor, which only an interactive shell has.
std::string elvish_script(std::string_view program, const std::vector<CommandEntry>& table) {
    // The same name gives the variable $complete-<program>~ that the last line hands to the
    // editor.
    const std::string function = "complete-" + std::string(program);
    std::ostringstream s;
    s << "# elvish completion for " << program << "\n"
      << "use str\n\n"
      << "fn " << function << " {|@words|\n";
    write_map(s, "moves", table, moves_of);
    write_map(s, "value-options", table, [](const CommandEntry& e) { return list_of(e.value_options); });
    write_map(s, "plain", table, [](const CommandEntry& e) { return list_of(plain_words(e)); });
    write_map(s, "opts", table, [](const CommandEntry& e) { return list_of(option_names(e)); });
    // drop 1 removes the program name and take (count - 2) leaves out the word being completed:
    // for prog a b c the walk sees a and b.
    s << "    var cmd = " << doubled_quote(program) << "\n"
      << "    var skip = $false\n"
      << "    for word [(drop 1 $words | take (- (count $words) 2))] {\n"
      << "        if $skip {\n"
      << "            set skip = $false\n"
      << "        } elif (has-key $moves[$cmd] $word) {\n"
      << "            set cmd = $moves[$cmd][$word]\n"
      << "        } elif (has-value $value-options[$cmd] $word) {\n"
      << "            set skip = $true\n"
      << "        }\n"
      << "    }\n"
      << "    if $skip {\n"
      << "        return\n"
      << "    }\n"
      << "    var candidates = $plain[$cmd]\n"
      << "    if (or (str:has-prefix $words[-1] '-') (== (count $candidates) 0)) {\n"
      << "        set candidates = $opts[$cmd]\n"
      << "    }\n"
      << "    for candidate $candidates {\n"
      << "        if (str:has-prefix $candidate $words[-1]) {\n"
      << "            put $candidate\n"
      << "        }\n"
      << "    }\n"
      << "}\n\n"
      << "set edit:completion:arg-completer[" << program << "] = $" << function << "~\n";
    return s.str();
}

}  // namespace ombrivale::cli::completion
