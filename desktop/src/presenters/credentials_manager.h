#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"

// The credentials manager: the stored credentials of the current workspace, one row each.
namespace ombrivale::desktop {

enum class ManagerContent {
    Loading,
    List,
    // Ready, with no credential stored.
    Empty,
    // The workspace keeps no stored credentials.
    Unavailable,
    // The list could not be fetched: a message and a retry button.
    Error,
};

ManagerContent manager_content(const interface::Snapshot& snapshot);

// Importing and generating keys are offered only while the list is ready.
bool manager_offers_new_keys(const interface::Snapshot& snapshot);

// One row of the list. The user name and the domain come from the service: each is shown on one
// line (`text::one_line`).
struct CredentialRowLook {
    std::string username;
    // The domain, or "credentials.noDomain".
    std::optional<std::string> domain;
    TextRef kind;
    // Key credentials with a public key: the key, its copy button and the fingerprint.
    std::optional<std::string> public_key;
    std::optional<std::string> fingerprint;
    // Only a password can be changed: its button, named for screen readers after the credential,
    // since every row has buttons alike.
    std::optional<TextRef> change_password;
    // The remove button, named so too.
    TextRef remove;

    bool operator==(const CredentialRowLook&) const = default;
};

CredentialRowLook credential_row(const interface::StoredCredential& credential);

// The time of a last use as the service writes it: an internet date-time ("2025-03-04T10:20:30Z",
// or with an offset such as "+02:00"), any fraction of a second dropped first. None when it is not
// such a date.
std::optional<std::chrono::sys_seconds> parse_last_used(std::string_view text);

// "credentials.lastUsedAt" with the date as `format_date` writes it (the user's locale and time
// zone), or "credentials.neverUsed" without a last use or for one that is not a date.
TextRef last_used_label(const std::optional<std::string>& last_used,
                        const std::function<std::string(std::chrono::sys_seconds)>& format_date);

// The title of the removal confirmation, naming the credential isolated from the sentence around it.
TextRef remove_title(const std::optional<interface::StoredCredential>& credential);

}  // namespace ombrivale::desktop
