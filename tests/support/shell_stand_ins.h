#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// For tests of what the desktop application hands to the system: the stand-in elevation program
// and terminal emulator of tests/peers (`pkexec`, `x-terminal-emulator`) record their arguments.
namespace ombrivale::testing {

// The stand-in for polkit's pkexec; tests pass its path in place of /usr/bin/pkexec.
std::filesystem::path stand_in_pkexec();

// The arguments a stand-in recorded in its log, in order; empty when the log does not exist.
std::vector<std::string> recorded_arguments(const std::filesystem::path& log);

// Writes `text` to a new file at `path` that its owner may run (mode 0700).
void write_executable(const std::filesystem::path& path, const std::string& text);

// Polls `done` until it holds or `limit` has passed; whether it held.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace ombrivale::testing
