#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/error.h"
#include "platform/terminal_emulator.h"

// Opening a terminal access in a terminal window: a small script runs the command-line program's
// `connect` for it there.
namespace ombrivale::runtime::terminal_opener {

// The command-line program, beside the running executable.
Result<std::filesystem::path> command_line_program();

// "#!/bin/sh\nexec PROGRAM connect --workspace WORKSPACE -- ACCESS_ID\n", each of the three words
// quoted for the shell. "--" ends the options, so an id such as "--issuer" stays the access.
std::string connect_script(const std::filesystem::path& program, std::string_view access_id,
                           std::string_view workspace);

// Checks the workspace and the access id as path segments, writes the script for them to a new
// private folder (see `fs::make_private_folder`) as an executable file that is never replaced or
// reached through a link, and has `emulator` run it. `program` is `command_line_program()`, or why
// it could not be found. Returns once the emulator has started. Nothing removes the script.
Result<void> open(platform::TerminalEmulator& emulator, const Result<std::filesystem::path>& program,
                  std::string_view access_id, std::string_view workspace);

}  // namespace ombrivale::runtime::terminal_opener
