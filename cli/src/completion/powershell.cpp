/*
 * Builds a PowerShell script that registers a native argument completer for the program from the
 * command table. It first writes four hashtables keyed by each entry's key: subcommand moves,
 * options that take a value, plain candidates, and option candidates as CompletionResult objects.
 * The script block then walks the typed words before the cursor and filters the chosen candidates
 * by the prefix being typed.
 */
#include <sstream>

#include "completion/scripts.h"

namespace ombrivale::cli::completion {
namespace {

// A PowerShell array literal of single-quoted strings. An empty list gives @(), in which the
// script's -contains test finds nothing.
std::string array_of(const std::vector<std::string>& words) {
    std::vector<std::string> quoted;
    for (const auto& word : words) quoted.push_back(doubled_quote(word));
    return "@(" + joined(quoted, ", ") + ")";
}

// A hashtable literal from each subcommand word to the key of the entry it leads to, read by the
// script's $moves[$cmd][$word]. For example, word ls with key k gives @{'ls' = 'k'}.
std::string moves_of(const CommandEntry& entry) {
    std::vector<std::string> pairs;
    for (const auto& [word, key] : entry.subcommands)
        pairs.push_back(doubled_quote(word.text) + " = " + doubled_quote(key));
    return "@{" + joined(pairs, "; ") + "}";
}

// [CompletionResult] objects carry the help text as the tool tip.
std::string results_of(const std::vector<Word>& words, const char* type) {
    std::vector<std::string> results;
    for (const auto& word : words) {
        // A word without help falls back to its own text, so the tool tip is never empty when the
        // text is not.
        std::string tip = word.help.empty() ? word.text : word.help;
        results.push_back("[System.Management.Automation.CompletionResult]::new(" + doubled_quote(word.text) + ", " +
                          doubled_quote(word.text) + ", [System.Management.Automation.CompletionResultType]::" + type +
                          ", " + doubled_quote(tip) + ")");
    }
    return "@(" + joined(results, ", ") + ")";
}

// Subcommand words keep their help. Closed choices get empty help, so results_of shows the choice
// itself as their tip.
std::vector<Word> plain_of(const CommandEntry& entry) {
    std::vector<Word> words;
    for (const auto& [word, key] : entry.subcommands) words.push_back(word);
    for (const auto& choice : entry.choices) words.push_back({choice, ""});
    return words;
}

// Writes one hashtable with a line per entry, keyed by the entry's key; value_of produces the
// PowerShell literal on the right.
template <class ValueOf>
void write_table(std::ostream& s, const char* name, const std::vector<CommandEntry>& table, ValueOf value_of) {
    s << "    $" << name << " = @{\n";
    for (const auto& entry : table) s << "        " << doubled_quote(entry.key) << " = " << value_of(entry) << "\n";
    s << "    }\n";
}

}  // namespace

std::string powershell_script(std::string_view program, const std::vector<CommandEntry>& table) {
    std::ostringstream s;
    s << "# PowerShell completion for " << program << "\n"
      << "Register-ArgumentCompleter -Native -CommandName " << doubled_quote(program) << " -ScriptBlock {\n"
      << "    param($wordToComplete, $commandAst, $cursorPosition)\n";
    write_table(s, "moves", table, moves_of);
    write_table(s, "valueOptions", table, [](const CommandEntry& e) { return array_of(e.value_options); });
    write_table(s, "plain", table, [](const CommandEntry& e) { return results_of(plain_of(e), "ParameterValue"); });
    write_table(s, "opts", table, [](const CommandEntry& e) { return results_of(e.options, "ParameterName"); });
    // $cmd starts at the program's name, the key of the root entry. The walk stops at the first
    // element ending at or past the cursor, so the word being completed is not consumed. A value
    // option sets $skip so its value is not read as a subcommand, and if the walk ends still
    // skipping, nothing is offered. Options are offered when the word starts with '-' or the
    // command has no plain candidates.
    s << "    $cmd = " << doubled_quote(program) << "\n"
      << "    $skip = $false\n"
      << "    foreach ($element in $commandAst.CommandElements | Select-Object -Skip 1) {\n"
      << "        if ($element.Extent.EndOffset -ge $cursorPosition) { break }\n"
      << "        $word = $element.ToString()\n"
      << "        if ($skip) { $skip = $false }\n"
      << "        elseif ($moves[$cmd].ContainsKey($word)) { $cmd = $moves[$cmd][$word] }\n"
      << "        elseif ($valueOptions[$cmd] -contains $word) { $skip = $true }\n"
      << "    }\n"
      << "    if ($skip) { return }\n"
      << "    $candidates = $plain[$cmd]\n"
      << "    if ($wordToComplete.StartsWith('-') -or $candidates.Count -eq 0) { $candidates = $opts[$cmd] }\n"
      << "    $candidates | Where-Object { $_.CompletionText -like \"$wordToComplete*\" }\n"
      << "}\n";
    return s.str();
}

}  // namespace ombrivale::cli::completion
