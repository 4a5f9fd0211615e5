/*
 * Builds the value records the views bind to from a snapshot, with texts translated in the
 * snapshot's language; a null snapshot leaves a record at its defaults. The translator turns a QML
 * key and parameter map into a text reference.
 */
#include "model/records.h"

#include "presenters/account_panel.h"
#include "presenters/text_ref.h"
#include "text/shown.h"

namespace ombrivale::desktop {

// Passes the size explicitly, so the view need not end in a null character.
QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

namespace {

QString translated(i18n::Language language, const TextRef& text) { return qt_text(translate(language, text)); }

}  // namespace

QString Translator::t(const QString& key) const { return translated(language_, {key.toStdString(), {}}); }

QString Translator::tWith(const QString& key, const QVariantMap& params) const {
    TextRef text{key.toStdString(), {}};
    // Each parameter value goes through QVariant::toString, so a number 3 becomes "3"; a value
    // with no string form becomes empty.
    for (auto at = params.cbegin(); at != params.cend(); ++at)
        text.params.emplace_back(at.key().toStdString(), at.value().toString().toStdString());
    return translated(language_, text);
}

SnapshotRecord::SnapshotRecord(const interface::Snapshot* snapshot) {
    if (!snapshot) return;
    present = true;
    dark = snapshot->dark;
    panel_open = snapshot->panelOpen;
    // A page of None leaves panel_page at its default, None.
    switch (desktop::panel_page(snapshot)) {
        case PanelPage::Account: panel_page = Panel::Page::Account; break;
        case PanelPage::Switcher: panel_page = Panel::Page::Switcher; break;
        case PanelPage::None: break;
    }
    has_warning = snapshot->warning.has_value();
    if (snapshot->warning) warning = qt_text(*snapshot->warning);
    view = CatalogView::from_state(snapshot->preferences.view);
}

AccountRecord::AccountRecord(const interface::Snapshot* snapshot) {
    // With no snapshot, the avatar fields are still filled, in the system language; everything
    // after the early return keeps its default.
    const i18n::Language language = snapshot ? snapshot->language : i18n::Language::System;
    const AvatarLook avatar = avatar_look(snapshot);
    initials = qt_text(avatar.initials);
    signed_in = desktop::signed_in(snapshot);
    update_dot = avatar.update_dot;
    avatar_label = translated(language, avatar.label);
    if (!snapshot) return;
    version = translated(language, {"account.version", {{"version", snapshot->version}}});
    if (snapshot->updateNotice) {
        const UpdateRow row = update_row(*snapshot->updateNotice);
        has_update = true;
        update_button = translated(language, row.button);
        update_enabled = row.enabled;
        update_hint = row.hint;
    }
    user_name = qt_text(text::one_line(snapshot->user.name));
    user_email = qt_text(text::one_line(snapshot->user.email));
    signed_in_as = qt_text(desktop::signed_in_as(snapshot->user));
    user_chip = qt_text(chip_letter(snapshot->initials));
    // With no current workspace, an empty label feeds both the shown name and the chip.
    const std::string label = snapshot->currentWorkspace ? snapshot->currentWorkspace->label : std::string();
    workspace_label = qt_text(shown_name(language, label));
    workspace_chip = qt_text(chip_letter(label));
}

}  // namespace ombrivale::desktop
