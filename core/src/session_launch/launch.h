#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/connection.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/keychain.h"
#include "session_launch/child_process.h"
#include "session_launch/line_reader.h"
#include "session_launch/reply.h"
#include "session_launch/window_identity.h"

namespace ombrivale::session_launch {

// A session program that has answered once. The caller owns it from here: it reads the later
// reply lines and may wait for the child; the child is reaped whether or not anybody waits.
struct LaunchedSession {
    ChildProcess child;
    // Positioned after the first line.
    LineReader replies;
    Reply first_reply;
};

// Starts the session program for one connection (a bare name is looked up through PATH), writes it
// the request line with the login stored in `keychain`, if any, closes its input and blocks,
// without a time limit, until its first reply line or the end of its output. Fails when the stored
// login cannot be read (nothing is started), when the program cannot be started ("não foi possível
// abrir {exe}" over the system's error) or when its first line cannot be read (the child is left
// running, and still reaped when it ends). The child is never killed here.
Result<LaunchedSession> launch_exe(const std::filesystem::path& exe, const Config& config,
                                   std::string_view workspace, std::string_view connection,
                                   const std::optional<WindowIdentity>& window,
                                   const api::connection::Logon& logon, platform::Keychain& keychain);

}  // namespace ombrivale::session_launch
