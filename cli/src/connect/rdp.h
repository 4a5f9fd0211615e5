#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "api/access.h"
#include "api/client.h"
#include "api/connection.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/services.h"

// Desktops and applications: the outside session program shows them; we hand it the credential
// and read its first answer.
namespace ombrivale::cli::rdp {

// Starts the session program for the access and waits for its first answer. A refused or vanished
// credential is asked for again on a terminal, round after round, until the session opens or
// something fails; the program is then left running on its own. The logon of every round, typed
// passwords included, is wiped however this ends.
Result<int> run(const Config& config, const platform::Services& services, const api::Client& client,
                const std::string& workspace, const api::Access& access, bool stdin_is_tty, std::ostream& out,
                std::ostream& err);

// What the credential question starts from.
struct CredentialQuestion {
    // The "DOMAIN\user" already filled in.
    std::string_view initial_user;
    // After a refusal: storing then reads as an update of the stored credential.
    bool retry = false;
    // Whether the service may keep the credential.
    bool offer_store = false;
};

// Asks on the terminal for "DOMAIN\user", the password and, when offered, whether the service
// keeps the credential.
Result<api::connection::Logon> prompt(const CredentialQuestion& question);

}  // namespace ombrivale::cli::rdp
