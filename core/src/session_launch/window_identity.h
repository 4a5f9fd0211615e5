#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "api/access.h"

namespace ombrivale::session_launch {

// How the session window presents the access it opens.
struct WindowIdentity {
    // Larger icons are left out of the request rather than sent.
    static constexpr std::size_t max_icon_bytes = 131072;

    api::ConnectionKind kind = api::ConnectionKind::Desktop;
    std::string name;
    // The icon's bytes in standard base64 with padding.
    std::optional<std::string> icon;

    static WindowIdentity make(api::ConnectionKind kind, std::string name,
                               std::optional<std::span<const unsigned char>> icon);

    bool operator==(const WindowIdentity&) const = default;
};

}  // namespace ombrivale::session_launch
