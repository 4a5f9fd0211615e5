#pragma once

#include <span>
#include <string>
#include <string_view>

#include "api/access.h"
#include "api/client.h"
#include "api/credential/records.h"
#include "error/error.h"

// The stored credentials `connect` may use in place of the one an access is bound to.
namespace ombrivale::cli {

// The one stored credential that `-l` names: "user" matches that user in any domain,
// "DOMAIN\user" only in that domain; both compared ignoring ASCII case.
Result<api::CredentialRef> match_stored(std::span<const api::credential::StoredCredential> stored,
                                        std::string_view user_text);

// `match_stored` over the workspace's list; a service without stored credentials has none to match.
Result<api::CredentialRef> stored_credential(const api::Client& client, std::string_view workspace,
                                             std::string_view user_text);

// Whether saving a typed credential may be offered: only a service that says stored credentials
// are not configured rules it out. Any other failure is dropped, so the question is still asked.
bool store_available(const api::Client& client, std::string_view workspace);

}  // namespace ombrivale::cli
