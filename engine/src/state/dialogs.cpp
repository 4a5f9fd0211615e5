/*
 * Helpers for the credential prompt. They create a blank dialog for an access, decide when the
 * dialog may submit, form a domain-qualified identity, read the username and domain from either
 * kind of logon choice, and pick which stored credential starts selected.
 */
#include "state/dialogs.h"

#include <algorithm>

#include "text/unicode.h"
#include "variant/overloads.h"

namespace ombrivale::state {

CredentialDialog CredentialDialog::empty_for(std::string access_id) {
    CredentialDialog dialog;
    dialog.access_id = std::move(access_id);
    return dialog;
}

bool CredentialDialog::can_submit() const {
    // A selected stored credential is enough. Otherwise the username needs non-blank text, while
    // any non-empty password passes, even one made only of spaces.
    return selected_id.has_value() || (!text::trim_white_space(username).empty() && !password.empty());
}

std::string identity_of(std::string_view domain, std::string_view username) {
    if (domain.empty()) return std::string(username);
    std::string identity(domain);
    identity += '\\';
    identity += username;
    return identity;
}

std::pair<std::string, std::string> LogonChoice::identity() const {
    return std::visit(Overloads{
                          [](const Stored& stored) {
                              // The pair holds the username first, then the domain, for both
                              // cases.
                              return std::pair{stored.credential.username, stored.credential.domain};
                          },
                          [](const Typed& typed) {
                              return std::pair{typed.username, typed.domain};
                          },
                      },
                      value);
}

std::optional<std::string> initial_credential_id(const std::vector<StoredCredential>& list,
                                                 const std::optional<std::string>& preferred) {
    if (list.empty()) return std::nullopt;
    // The preferred id is kept only while it is still in the list; otherwise the first credential
    // is chosen.
    if (preferred && std::ranges::any_of(list, [&](const StoredCredential& c) { return c.id == *preferred; }))
        return preferred;
    return list.front().id;
}

}  // namespace ombrivale::state
