/*
 * Builds the credentials manager's list from a snapshot: one entry per stored credential, carrying
 * the snapshot's language and keyed by credential id. It hands the old and new keys, with an
 * equality test, to replace_rows. data() derives each role from a row look computed on every read,
 * translating labels in the entry's own language.
 */
#include "model/credential_rows_model.h"

#include <QDateTime>
#include <QLocale>

#include "model/records.h"
#include "presenters/credentials_manager.h"

namespace ombrivale::desktop {

namespace {

std::vector<RowKey> keys_of(const std::vector<CredentialEntry>& entries) {
    std::vector<RowKey> keys;
    keys.reserve(entries.size());
    // Only the id part of the key is filled; the other two parts stay empty and zero.
    for (const CredentialEntry& entry : entries) keys.push_back({{}, entry.credential.id, 0});
    return keys;
}

// The short date and time of the user's own locale and time zone, whatever language the
// application speaks.
std::string local_date(std::chrono::sys_seconds when) {
    // Converts seconds since the epoch to local time before formatting, so the last-used date
    // follows the machine's time zone.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(when.time_since_epoch().count()).toLocalTime();
    return QLocale::system().toString(local, QLocale::ShortFormat).toStdString();
}

}  // namespace

void CredentialRowsModel::show(const interface::Snapshot* snapshot) {
    std::vector<CredentialEntry> next;
    // A null snapshot yields no entries, which empties the list.
    if (snapshot)
        for (const interface::StoredCredential& credential : snapshot->credentials)
            next.push_back({credential, snapshot->language});
    std::vector<RowKey> new_keys = keys_of(next);
    replace_rows(std::move(next), keys_, new_keys, [](const CredentialEntry& was, const CredentialEntry& now) {
        // A row counts as unchanged only when both credential and language are equal, so a
        // language switch refreshes every row's text.
        return was.credential == now.credential && was.language == now.language;
    });
    // The new keys are stored only after replace_rows, which compares them against the keys of the
    // rows still shown.
    keys_ = std::move(new_keys);
}

QVariant CredentialRowsModel::data(const QModelIndex& index, int role) const {
    // Invalid indexes and rows past the end give the empty value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CredentialEntry& entry = row(static_cast<std::size_t>(index.row()));
    const interface::StoredCredential& credential = entry.credential;
    const i18n::Language language = entry.language;
    const CredentialRowLook row = credential_row(credential);
    switch (role) {
        case IdRole: return qt_text(credential.id);
        case UsernameRole: return qt_text(row.username);
        case DomainRole:
            // Without a domain the role shows the translated no-domain note; HasDomainRole tells
            // the two cases apart.
            return row.domain ? qt_text(*row.domain) : qt_text(translate(language, {"credentials.noDomain", {}}));
        case HasDomainRole: return row.domain.has_value();
        case KindRole: return qt_text(translate(language, row.kind));
        case PublicKeyRole: return row.public_key ? qt_text(*row.public_key) : QString();
        case FingerprintRole: return row.fingerprint ? qt_text(*row.fingerprint) : QString();
        // local_date is passed as the formatter, so the date part uses the system locale even when
        // the label is translated into another language.
        case LastUsedRole: return qt_text(translate(language, last_used_label(credential.last_used_at, local_date)));
        case ChangePasswordRole: return row.change_password.has_value();
        case ChangePasswordNameRole:
            return row.change_password ? qt_text(translate(language, *row.change_password)) : QString();
        case RemoveNameRole: return qt_text(translate(language, row.remove));
        default: return {};
    }
}

QHash<int, QByteArray> CredentialRowsModel::roleNames() const {
    return {{IdRole, "credentialId"},
            {UsernameRole, "username"},
            {DomainRole, "domain"},
            {HasDomainRole, "hasDomain"},
            {KindRole, "kind"},
            {PublicKeyRole, "publicKey"},
            {FingerprintRole, "fingerprint"},
            {LastUsedRole, "lastUsed"},
            {ChangePasswordRole, "changePassword"},
            {ChangePasswordNameRole, "changePasswordName"},
            {RemoveNameRole, "removeName"}};
}

}  // namespace ombrivale::desktop
