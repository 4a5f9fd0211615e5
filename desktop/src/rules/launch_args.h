#pragma once

#include <optional>
#include <span>
#include <string>

// What the desktop application takes from its command line.
namespace ombrivale::desktop {

// The self-test: "--smoke" anywhere on the command line, the program path included.
bool is_smoke(std::span<const std::string> args);

// The launch link: the first argument after the program path that begins with "ombrivale://".
// Only the scheme is tested here; the engine decides whether it names an access.
std::optional<std::string> launch_link(std::span<const std::string> args);

}  // namespace ombrivale::desktop
