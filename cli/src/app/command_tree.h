#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli.h"
#include "version.h"

namespace ombrivale::cli {

inline constexpr std::string_view program_name = "ombrivale";

// The one command tree, built afresh on each call. Parsing, help and the completion scripts all
// read it, so a command or option added here shows up in all three.
std::unique_ptr<CLI::App> command_tree();

// The parser answered instead of a command (help, version or a usage error): what goes to each
// stream and the exit status.
struct ParserExit {
    int status = 0;
    std::string out;
    std::string err;
    bool operator==(const ParserExit&) const = default;
};

using ParseOutcome = std::variant<Cli, ParserExit>;

// Parses the arguments that follow the program name. Reads OMBRIVALE_API_URL and OMBRIVALE_ISSUER
// for the addresses the command line leaves out; prints nothing itself.
ParseOutcome parse_command_line(const std::vector<std::string>& args);

}  // namespace ombrivale::cli
