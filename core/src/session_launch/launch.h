#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/connection.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/keychain.h"
#include "platform/session_program.h"
#include "session_launch/destination.h"
#include "session_launch/line_reader.h"
#include "session_launch/reply.h"
#include "session_launch/window_identity.h"

namespace ombrivale::session_launch {

// A session program that has answered once. The caller reads the later reply lines from here; the
// program runs on its own and is reaped when it ends.
struct LaunchedSession {
    // Positioned after the first line.
    LineReader replies;
    Reply first_reply;
};

// Starts `program` for one connection, writes it the request line with the login stored in
// `keychain`, if any, closes its input and blocks, without a time limit, until its first reply line
// or the end of its output. Fails when the stored login cannot be read (nothing is started), when
// the program cannot be started (the program's error) or when its first line cannot be read (the
// program is left running). The program is never killed here.
Result<LaunchedSession> launch(platform::SessionProgram& program, const Config& config, Destination destination,
                               const std::optional<WindowIdentity>& window, const api::connection::Logon& logon,
                               platform::Keychain& keychain);

}  // namespace ombrivale::session_launch
