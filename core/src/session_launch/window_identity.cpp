/*
 * Builds a WindowIdentity, encoding the icon in base64 only when it fits the size limit.
 */
#include "session_launch/window_identity.h"

#include <utility>

#include "encoding/base64.h"

namespace ombrivale::session_launch {

WindowIdentity WindowIdentity::make(api::ConnectionKind kind, std::string name,
                                    std::optional<std::span<const unsigned char>> icon) {
    WindowIdentity identity{kind, std::move(name), std::nullopt};
    // An over-limit icon, for example 131073 bytes, is dropped exactly as if none had been given.
    if (icon && icon->size() <= max_icon_bytes) identity.icon = encoding::encode_base64(*icon);
    return identity;
}

}  // namespace ombrivale::session_launch
