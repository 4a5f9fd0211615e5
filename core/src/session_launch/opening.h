#pragma once

#include <optional>
#include <string_view>

#include "api/connection.h"
#include "secret/secret.h"
#include "session_launch/window_identity.h"

namespace ombrivale::session_launch {

// The one request line the session program reads on its standard input. It carries the stored
// login and perhaps a typed password, so it is only ever built in a wiping buffer.
struct Opening {
    const std::optional<WindowIdentity>& window;
    // The stored login's compact JSON text, when a login is stored on this computer; sent as is.
    std::optional<std::string_view> grant;
    const api::connection::Logon& logon;

    // One compact JSON object with only the keys that apply, then "\n".
    SecretString line() const;
};

}  // namespace ombrivale::session_launch
