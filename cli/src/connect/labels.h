#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/access.h"

// How `connect` names accesses and credentials in its messages and choice lists.
namespace ombrivale::cli {

// "área de trabalho", "aplicação" or "terminal".
std::string_view kind_label(api::ConnectionKind kind);

// "DOMAIN\user", or the user alone when there is no domain: the form `-l` and the prompt take back.
std::string identity_label(std::string_view username, std::string_view domain);

// A typed "DOMAIN\user" taken apart at its first backslash; without one there is no domain.
struct TypedIdentity {
    std::optional<std::string_view> domain;
    std::string_view username;
};
TypedIdentity split_identity(std::string_view text);

// One candidate of an ambiguous query: "name (kind, id id)", one line whatever the service sent
// (control characters shown as escapes).
std::string candidate_text(const api::Access& access);

// Why an access without a credential in use cannot be opened when nobody is there to type one.
std::string no_credential_in_use(std::string_view access_name);

}  // namespace ombrivale::cli
