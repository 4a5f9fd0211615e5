/*
 * Reads the self-test flag and the launch link from the command-line arguments, the first of which
 * is the program path.
 */
#include "rules/launch_args.h"

#include <algorithm>

namespace ombrivale::desktop {

bool is_smoke(std::span<const std::string> args) { return std::ranges::find(args, "--smoke") != args.end(); }

std::optional<std::string> launch_link(std::span<const std::string> args) {
    // With no arguments, subspan(1) could not be taken.
    if (args.empty()) return std::nullopt;
    const auto link =
        std::ranges::find_if(args.subspan(1), [](const std::string& arg) { return arg.starts_with("ombrivale://"); });
    if (link == args.end()) return std::nullopt;
    return *link;
}

}  // namespace ombrivale::desktop
