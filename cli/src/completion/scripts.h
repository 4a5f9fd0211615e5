#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "completion/command_table.h"

// One writer per shell, each from the same table. Every script walks the words typed so far the
// same way: a subcommand name moves into that command, an option that takes a value skips the next
// word, anything else stays put; then it offers the options when the word starts with "-", else
// the subcommands and the closed set of values there.
namespace ombrivale::cli::completion {

std::string bash_script(std::string_view program, const std::vector<CommandEntry>& table);
std::string zsh_script(std::string_view program, const std::vector<CommandEntry>& table);
std::string fish_script(std::string_view program, const std::vector<CommandEntry>& table);
std::string elvish_script(std::string_view program, const std::vector<CommandEntry>& table);
std::string powershell_script(std::string_view program, const std::vector<CommandEntry>& table);

// Quoting for the shells' single-quoted strings.
std::string posix_quote(std::string_view text);    // bash, zsh: ' becomes '\''
std::string fish_quote(std::string_view text);     // \ and ' escaped with a backslash
std::string doubled_quote(std::string_view text);  // elvish, PowerShell: ' becomes ''

// bash and zsh share the case syntax: one arm per move, "<command>::<word>" to the command it
// leads to, or to skipping the option's value.
void write_posix_walk_arms(std::ostream& s, const std::vector<CommandEntry>& table);

std::string joined(const std::vector<std::string>& words, std::string_view separator);
// The subcommand names and closed values offered where no option is being typed.
std::vector<std::string> plain_words(const CommandEntry& entry);
std::vector<std::string> option_names(const CommandEntry& entry);

}  // namespace ombrivale::cli::completion
