#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "i18n/i18n.h"
#include "interface/snapshot.h"
#include "model/view_enums.h"

// The values the views bind to, made from the snapshot: plain records that hold a share of it and
// read their fields on demand. Texts come translated in the snapshot's language.
namespace ombrivale::desktop {

// Translates a key of the tables; a view binds to the model's translator so that its texts follow
// the language of every new snapshot.
class Translator {
    Q_GADGET
    QML_VALUE_TYPE(translator)

public:
    Translator() = default;
    explicit Translator(i18n::Language language) : language_(language) {}

    Q_INVOKABLE QString t(const QString& key) const;
    Q_INVOKABLE QString tWith(const QString& key, const QVariantMap& params) const;

    i18n::Language language() const { return language_; }

    bool operator==(const Translator&) const = default;

private:
    i18n::Language language_ = i18n::Language::System;
};

// The snapshot's scalar fields that the main window reads; empty before the first snapshot.
class SnapshotRecord {
    Q_GADGET
    QML_VALUE_TYPE(snapshotRecord)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(bool panelOpen MEMBER panel_open CONSTANT)
    Q_PROPERTY(ombrivale::desktop::Panel::Page panelPage MEMBER panel_page CONSTANT)
    Q_PROPERTY(bool hasWarning MEMBER has_warning CONSTANT)
    Q_PROPERTY(QString warning MEMBER warning CONSTANT)
    // Grid before the first snapshot.
    Q_PROPERTY(ombrivale::desktop::CatalogView::Layout view MEMBER view CONSTANT)

public:
    SnapshotRecord() = default;
    explicit SnapshotRecord(const interface::Snapshot* snapshot);

    bool present = false;
    bool dark = false;
    bool panel_open = false;
    Panel::Page panel_page = Panel::Page::None;
    bool has_warning = false;
    QString warning;
    CatalogView::Layout view = CatalogView::Layout::Grid;

    bool operator==(const SnapshotRecord&) const = default;
};

// What fills the main window below the warning strip.
class ScreenRecord {
    Q_GADGET
    QML_VALUE_TYPE(screenRecord)
    Q_PROPERTY(ombrivale::desktop::MainScreen::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    // An address within the description to copy, or empty.
    Q_PROPERTY(QString address MEMBER address CONSTANT)
    Q_PROPERTY(QString notice MEMBER notice CONSTANT)
    Q_PROPERTY(QString button MEMBER button CONSTANT)
    Q_PROPERTY(bool prominent MEMBER prominent CONSTANT)
    Q_PROPERTY(bool progress MEMBER progress CONSTANT)

public:
    MainScreen::Kind kind = MainScreen::Kind::Skeleton;
    QString symbol;
    QString title;
    QString description;
    QString address;
    QString notice;
    QString button;
    bool prominent = false;
    bool progress = false;

    bool operator==(const ScreenRecord&) const = default;
};

// The account button and the account page of the panel.
class AccountRecord {
    Q_GADGET
    QML_VALUE_TYPE(accountRecord)
    Q_PROPERTY(QString initials MEMBER initials CONSTANT)
    Q_PROPERTY(bool signedIn MEMBER signed_in CONSTANT)
    Q_PROPERTY(bool updateDot MEMBER update_dot CONSTANT)
    Q_PROPERTY(QString avatarLabel MEMBER avatar_label CONSTANT)
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(bool hasUpdate MEMBER has_update CONSTANT)
    Q_PROPERTY(QString updateButton MEMBER update_button CONSTANT)
    Q_PROPERTY(bool updateEnabled MEMBER update_enabled CONSTANT)
    Q_PROPERTY(bool updateHint MEMBER update_hint CONSTANT)
    Q_PROPERTY(QString userName MEMBER user_name CONSTANT)
    Q_PROPERTY(QString userEmail MEMBER user_email CONSTANT)
    // Who is signed in: the name and the e-mail address, for screen readers.
    Q_PROPERTY(QString signedInAs MEMBER signed_in_as CONSTANT)
    Q_PROPERTY(QString userChip MEMBER user_chip CONSTANT)
    Q_PROPERTY(QString workspaceLabel MEMBER workspace_label CONSTANT)
    Q_PROPERTY(QString workspaceChip MEMBER workspace_chip CONSTANT)

public:
    AccountRecord() = default;
    explicit AccountRecord(const interface::Snapshot* snapshot);

    QString initials;
    bool signed_in = false;
    bool update_dot = false;
    QString avatar_label;
    QString version;
    bool has_update = false;
    QString update_button;
    bool update_enabled = true;
    bool update_hint = true;
    QString user_name;
    QString user_email;
    QString signed_in_as;
    QString user_chip;
    QString workspace_label;
    QString workspace_chip;

    bool operator==(const AccountRecord&) const = default;
};

// Whom a launch under way connects as.
class ConnectingAsRecord {
    Q_GADGET
    QML_VALUE_TYPE(connectingAsRecord)
    Q_PROPERTY(QString accessId MEMBER access_id CONSTANT)
    Q_PROPERTY(QString identity MEMBER identity CONSTANT)

public:
    QString access_id;
    QString identity;
};

// The context menu of one access card, worked out when it opens.
class CardMenuRecord {
    Q_GADGET
    QML_VALUE_TYPE(cardMenuRecord)
    // False for an access the latest snapshot no longer holds: no menu opens.
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString favoriteLabel MEMBER favorite_label CONSTANT)
    // The access link to copy; empty when the entry is left out.
    Q_PROPERTY(QString copyLink MEMBER copy_link CONSTANT)
    Q_PROPERTY(bool useOtherCredential MEMBER use_other_credential CONSTANT)

public:
    bool present = false;
    QString favorite_label;
    QString copy_link;
    bool use_other_credential = false;
};

QString qt_text(std::string_view text);

}  // namespace ombrivale::desktop
