#pragma once

#include <optional>
#include <string>
#include <string_view>

// Access links: "ombrivale://connect/<workspace>/<id>", a form of one access that can be copied,
// pasted into a terminal or handed over by the operating system.
namespace ombrivale::deep_link {

inline constexpr std::string_view prefix = "ombrivale://connect/";

struct Link {
    std::string workspace;
    std::string id;

    bool operator==(const Link&) const = default;
};

// Absent for anything that is not exactly the prefix, a workspace, "/" and an id, both valid path
// segments: a link becomes API paths later, so nothing else may pass.
std::optional<Link> parse(std::string_view text);

// Present only when `parse` would accept the result, so every built link parses back to its parts.
std::optional<std::string> build(std::string_view workspace, std::string_view id);

// `build` onto the end of `out`, for a long listing: false, with `out` untouched, where `build` gives
// no link. A link holds only ASCII letters, digits, ":", "/", "-" and "_".
bool append(std::string& out, std::string_view workspace, std::string_view id);

}  // namespace ombrivale::deep_link
