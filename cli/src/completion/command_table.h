#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// The command tree flattened for the completion scripts: one entry per command path that a user
// can type, with what may follow it there. Every shell's script is written from this table.
namespace ombrivale::cli::completion {

struct Word {
    std::string text;
    std::string help;
};

struct CommandEntry {
    std::string key;  // the command path joined by "__", starting with the program name
    std::vector<std::pair<Word, std::string>> subcommands;  // name and help, and the key it leads to
    std::vector<Word> options;                              // every spelling of every option, global ones included
    std::vector<std::string> value_options;                 // spellings that consume the next word
    std::vector<std::string> choices;                       // the closed set of a positional value, if any
};

// Hidden commands are left out; the root's global options are offered in every command, since
// they are accepted after any subcommand.
std::vector<CommandEntry> command_table(const CLI::App& tree);

}  // namespace ombrivale::cli::completion
