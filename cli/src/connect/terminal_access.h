#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "api/access.h"
#include "api/client.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/keychain.h"

// Terminal accesses, interactive or running one command: `connect` hands them over here once the
// access is found and its credential chosen.
namespace ombrivale::cli::terminal_access {

// What -c and -t ask for.
struct ExecutionRequest {
    std::string command;
    bool tty = false;
};

// The status `connect` exits with: the remote one, or 130 after an interrupt. The access's
// credential is already the one -l named, when it was given. `keychain` holds the login a refused
// logon is reported with.
Result<int> run(const api::Client& client, const Config& config, platform::Keychain& keychain,
                const std::string& workspace, const api::Access& access, bool stdin_is_tty,
                const std::optional<ExecutionRequest>& execution, std::ostream& out, std::ostream& err);

}  // namespace ombrivale::cli::terminal_access
