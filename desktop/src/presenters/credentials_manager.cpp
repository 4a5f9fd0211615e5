/*
 * Turns the credentials part of a snapshot into the manager's looks: which content the list shows,
 * one row per stored credential, and the labels for last use and removal. Last-use times arrive as
 * text; small helpers strip fractions of a second, read fixed-width numbers and read the zone
 * offset, giving a UTC time that the caller's formatter writes in the user's own form.
 */
#include "presenters/credentials_manager.h"

#include <cctype>
#include <variant>

#include "state/dialogs.h"
#include "text/shown.h"

namespace ombrivale::desktop {

namespace {

using api::credential::CredentialKind;
using api::credential::CredentialOrigin;

// Drops every "." followed by digits, wherever it stands, as the service's fractions of a second.
std::string without_fractions(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A dot starts a fraction only when a digit follows; every digit after it is skipped, so
        // "10:20:30.125Z" becomes "10:20:30Z", while a lone "." or ".Z" is kept.
        if (text[at] == '.' && at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
            while (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]))) ++at;
            continue;
        }
        out += text[at];
    }
    return out;
}

// Reads exactly `digits` decimal digits at `at`, then skips `separator` when given.
std::optional<int> number_at(std::string_view text, std::size_t& at, std::size_t digits, char separator = '\0') {
    // A short text or a non-digit gives none with `at` untouched; a missing separator gives none
    // after `at` has already passed the digits.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        // Callers ask for at most four digits, so value stays within 9999.
        value = value * 10 + (c - '0');
    }
    at += digits;
    if (separator) {
        if (at >= text.size() || text[at] != separator) return std::nullopt;
        ++at;
    }
    return value;
}

// "Z", or "+HH:MM" / "-HH:MM": the offset east of UTC.
std::optional<std::chrono::minutes> zone_at(std::string_view text, std::size_t at) {
    // "Z" must be the whole rest of the text; anything after it fails.
    if (text.substr(at) == "Z") return std::chrono::minutes(0);
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    // "+02:00" reads hours 2 and minutes 0, giving 120 minutes; "-05:30" gives -330.
    const auto hours = number_at(text, at, 2, ':');
    const auto minutes = number_at(text, at, 2);
    // The offset must end the text, so anything trailing it rejects the whole date.
    if (!hours || !minutes || at != text.size() || *hours > 23 || *minutes > 59) return std::nullopt;
    return std::chrono::minutes(sign * (*hours * 60 + *minutes));
}

}  // namespace

ManagerContent manager_content(const interface::Snapshot& snapshot) {
    using Status = interface::CredentialsStatus;
    // Every status other than loading, notConfigured and error counts as ready, where an empty
    // credential list picks Empty over List.
    return std::visit(
        [&]<class S>(const S&) {
            if constexpr (std::is_same_v<S, Status::loading>)
                return ManagerContent::Loading;
            else if constexpr (std::is_same_v<S, Status::notConfigured>)
                return ManagerContent::Unavailable;
            else if constexpr (std::is_same_v<S, Status::error>)
                return ManagerContent::Error;
            else
                return snapshot.credentials.empty() ? ManagerContent::Empty : ManagerContent::List;
        },
        snapshot.credentialsStatus.value);
}

bool manager_offers_new_keys(const interface::Snapshot& snapshot) {
    return std::holds_alternative<interface::CredentialsStatus::ready>(snapshot.credentialsStatus.value);
}

CredentialRowLook credential_row(const interface::StoredCredential& credential) {
    CredentialRowLook row;
    row.username = text::one_line(credential.username);
    // An empty domain leaves `domain` unset rather than an empty string.
    if (!credential.domain.empty()) row.domain = text::one_line(credential.domain);
    const bool key = credential.kind == CredentialKind::Key;
    // Any non-key kind is a password; a key counts as generated only for the Generated origin, and
    // as imported for every other origin.
    row.kind = {!key                                               ? "credentials.kind.password"
                : credential.origin == CredentialOrigin::Generated ? "credentials.kind.keyGenerated"
                                                                   : "credentials.kind.keyImported",
                {}};
    // A key without a public key shows neither key nor fingerprint, even when a fingerprint is
    // present.
    if (key && credential.public_key) {
        row.public_key = credential.public_key;
        row.fingerprint = credential.fingerprint;
    }
    const std::string identity = text::isolated(state::identity_of(credential.domain, credential.username));
    // Key rows get no change-password button; both button names use the same identity text.
    if (!key) row.change_password = TextRef{"credentials.changePasswordDialog.title", {{"identity", identity}}};
    row.remove = {"credentials.removeNamed", {{"identity", identity}}};
    return row;
}

std::optional<std::chrono::sys_seconds> parse_last_used(std::string_view text) {
    using namespace std::chrono;
    // Fractions go first, so "2025-03-04T10:20:30.5+02:00" is read as "2025-03-04T10:20:30+02:00".
    const std::string plain = without_fractions(text);
    std::size_t at = 0;
    const auto y = number_at(plain, at, 4, '-');
    const auto mo = number_at(plain, at, 2, '-');
    const auto d = number_at(plain, at, 2, 'T');
    const auto h = number_at(plain, at, 2, ':');
    const auto mi = number_at(plain, at, 2, ':');
    const auto s = number_at(plain, at, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    // date.ok() rejects month 13, day 0 or February 30, so no impossible date rolls over into
    // another.
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    // A leap second written as 60 is rejected too.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    const auto zone = zone_at(plain, at);
    if (!zone) return std::nullopt;
    // Subtracting the offset gives UTC: 10:20:30 at +02:00 becomes 08:20:30.
    return sys_days(date) + hours(*h) + minutes(*mi) + seconds(*s) - *zone;
}

TextRef last_used_label(const std::optional<std::string>& last_used,
                        const std::function<std::string(std::chrono::sys_seconds)>& format_date) {
    // A last use that is present but does not parse falls to neverUsed, just like a missing one.
    const auto when = last_used ? parse_last_used(*last_used) : std::nullopt;
    if (!when) return {"credentials.neverUsed", {}};
    return {"credentials.lastUsedAt", {{"date", format_date(*when)}}};
}

TextRef remove_title(const std::optional<interface::StoredCredential>& credential) {
    const std::string identity =
        credential ? text::isolated(state::identity_of(credential->domain, credential->username)) : "";
    return {"credentials.removeTitle", {{"identity", identity}}};
}

}  // namespace ombrivale::desktop
