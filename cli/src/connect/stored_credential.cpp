/*
 * Picks, from the workspace's stored credentials, the one a typed user names, and tells whether
 * the service offers storing. The typed text is split at its first backslash. The username must
 * match ignoring ASCII case, and so must the domain when one was typed.
 */
#include "connect/stored_credential.h"

#include <algorithm>
#include <vector>

#include "connect/labels.h"
#include "text/ascii.h"
#include "text/visible.h"

namespace ombrivale::cli {
namespace {

using api::credential::StoredCredential;

bool matches(const StoredCredential& credential, const TypedIdentity& wanted) {
    // Without a typed domain any domain matches, so ana matches both A\ana and B\ana. Only ASCII
    // letters are case-folded.
    return text::equal_ignoring_ascii_case(credential.username, wanted.username) &&
           (!wanted.domain || text::equal_ignoring_ascii_case(credential.domain, *wanted.domain));
}

}  // namespace

Result<api::CredentialRef> match_stored(std::span<const StoredCredential> stored, std::string_view user_text) {
    const TypedIdentity wanted = split_identity(user_text);
    std::vector<const StoredCredential*> candidates;
    for (const StoredCredential& credential : stored)
        if (matches(credential, wanted)) candidates.push_back(&credential);

    const std::string named = "\"" + text::visible(user_text) + "\"";
    // No match fails, naming the typed text through text::visible.
    if (candidates.empty())
        return fail("Nenhuma credencial guardada para " + named +
                    " neste workspace: guarde uma com `ombrivale credential set`.");
    if (candidates.size() > 1) {
        std::string labels;
        for (const StoredCredential* credential : candidates) {
            if (!labels.empty()) labels += ", ";
            labels += text::visible(identity_label(credential->username, credential->domain));
        }
        return fail("Há mais de uma credencial guardada para " + named + ": use `-l DOMÍNIO\\usuário` (" + labels +
                    ").");
    }
    const StoredCredential& only = *candidates.front();
    return api::CredentialRef{.id = only.id, .username = only.username, .domain = only.domain};
}

Result<api::CredentialRef> stored_credential(const api::Client& client, std::string_view workspace,
                                             std::string_view user_text) {
    const auto listed = OMB_TRY(client.list_credentials(workspace));
    // A successful reply without a list is read as an empty list, which ends in the no-credential
    // message.
    return match_stored(listed ? std::span<const StoredCredential>(*listed) : std::span<const StoredCredential>(),
                        user_text);
}

bool store_available(const api::Client& client, std::string_view workspace) {
    const auto listed = client.list_credentials(workspace);
    // A failed request counts as available. Only a successful reply without a list gives false.
    return !listed || listed->has_value();
}

}  // namespace ombrivale::cli
