#pragma once

#include <string_view>

#include "api/client.h"
#include "config/config.h"
#include "platform/keychain.h"

// Telling the service whether the device took the credential, so it can keep or drop what it
// stored for the access.
namespace ombrivale::cli::terminal_access {

// What the conversation loops need to report an accepted logon.
struct ReportContext {
    const api::Client& client;  // the one that asked for the terminal token
    std::string_view workspace;
    std::string_view access_id;
};

// Called on the conversation's first output; whatever the service answers changes nothing here.
void report_accepted(const ReportContext& context);

// With a freshly resumed session, since the conversation may have outlived the token it began
// with. Failures only leave a warning in the log.
void report_refused(const Config& config, platform::Keychain& keychain, std::string_view workspace,
                    std::string_view access_id);

}  // namespace ombrivale::cli::terminal_access
