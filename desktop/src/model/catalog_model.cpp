/*
 * Runs the application model. The engine's snapshots and shell events arrive in a mailbox,
 * `collect` drains it on the main thread, and `apply` hands each snapshot to the rows and
 * workspace models, the two edited search fields, the published records and the connecting-as
 * display. User gestures go the other way: each becomes one interface action passed to the engine
 * by `dispatch`, which drops it while no engine is held. Records are replaced and announced only
 * when they differ. The engine is made in `start` after construction, because it needs the mailbox
 * the constructor creates.
 */
#include "model/catalog_model.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>

#include "model/icon_images.h"
#include "model/mailbox.h"
#include "presenters/access_card.h"
#include "presenters/account_panel.h"
#include "presenters/search_outcome.h"
#include "presenters/state_screen.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

namespace {

using interface::Action;

// Before the first snapshot, texts are translated in the system language.
i18n::Language language_of(const interface::Snapshot* snapshot) {
    return snapshot ? snapshot->language : i18n::Language::System;
}

QString translated(const interface::Snapshot* snapshot, const TextRef& text) {
    return qt_text(translate(language_of(snapshot), text));
}

// Copies the presenter's screen into the record for QML, translating text references and
// converting plain texts; optional parts that are absent stay empty.
ScreenRecord screen_of(const interface::Snapshot* snapshot) {
    const StateScreen screen = state_screen(snapshot);
    ScreenRecord record;
    switch (screen.kind) {
        case StateScreen::Kind::Skeleton: record.kind = MainScreen::Kind::Skeleton; break;
        case StateScreen::Kind::Message: record.kind = MainScreen::Kind::Message; break;
        case StateScreen::Kind::Sections: record.kind = MainScreen::Kind::Sections; break;
    }
    record.symbol = qt_text(screen.symbol);
    record.title = translated(snapshot, screen.title);
    if (screen.description) record.description = translated(snapshot, *screen.description);
    if (screen.address) record.address = qt_text(*screen.address);
    if (screen.notice) record.notice = qt_text(*screen.notice);
    if (screen.button) record.button = translated(snapshot, *screen.button);
    record.prominent = screen.prominent;
    record.progress = screen.progress;
    return record;
}

// The item with this id in the snapshot's sections, built only for the one found.
std::optional<interface::AccessItem> find_item(const interface::Snapshot& snapshot, std::string_view id) {
    // Items are matched by id before any is built, so only the match is made; an unknown id gives
    // nullopt.
    for (const auto& section : snapshot.sections)
        for (std::size_t at = 0; at < section.items.size(); ++at)
            if (section.items.id(at) == id) return section.items[at];
    return std::nullopt;
}

}  // namespace

// icons_ is declared before rows_, so it copies the pointer before rows_ takes it by move. Screen
// and account start from the null snapshot so views have records before any snapshot comes.
CatalogModel::CatalogModel(std::shared_ptr<IconImages> icons)
    : mailbox_(std::make_shared<Mailbox>(this, [this] { collect(); })),
      icons_(icons),
      screen_(screen_of(nullptr)),
      account_(nullptr),
      rows_(std::move(icons)) {
    // One-shot timer: when the connecting-as delay runs out, the display gets the snapshot's
    // current value and the window is told to reread it.
    connecting_as_timer_.setSingleShot(true);
    connecting_as_timer_.setInterval(ConnectingAsDisplay::delay_ms);
    connect(&connecting_as_timer_, &QTimer::timeout, this, [this] {
        connecting_as_.on_timer(snapshot_ ? snapshot_->connectingAs : std::nullopt);
        emit connectingAsShownChanged();
    });
}

Result<std::unique_ptr<CatalogModel>> CatalogModel::start(const EngineFactory& engine, std::optional<std::string> link,
                                                          std::shared_ptr<IconImages> icons) {
    std::unique_ptr<CatalogModel> model(new CatalogModel(std::move(icons)));
    // The factory receives the model's mailbox, so the engine can only be made once the model
    // exists.
    model->engine_ = OMB_TRY(engine(model->mailbox_, std::move(link)));
    return model;
}

CatalogModel::~CatalogModel() {
    // Nothing the runtime thread sends from now on reaches this object; releasing the engine then
    // stops it after what was already queued.
    mailbox_->close();
    engine_.reset();
}

void CatalogModel::dispatch(interface::Action action) {
    if (engine_) engine_->dispatch(std::move(action));
}

void CatalogModel::collect() {
    std::vector<Mailbox::Letter> letters = mailbox_->take();
    // Letters are handled in arrival order: events at once, and snapshots only when the next
    // letter is not also a snapshot. For example, [A, B, event, C] applies B, handles the event,
    // then applies C.
    for (std::size_t at = 0; at < letters.size(); ++at) {
        if (auto* event = std::get_if<interface::ShellEvent>(&letters[at])) {
            on_event(*event);
            continue;
        }
        // A snapshot that a newer one follows at once was never on screen: the views draw only the
        // latest, and events keep their place between snapshots.
        const bool superseded = at + 1 < letters.size() && std::holds_alternative<interface::Snapshot>(letters[at + 1]);
        if (!superseded) apply(std::get<interface::Snapshot>(std::move(letters[at])));
    }
}

void CatalogModel::apply(interface::Snapshot snapshot) {
    // Held through a shared pointer, so the rows and workspace models can keep the same snapshot.
    snapshot_ = std::make_shared<const interface::Snapshot>(std::move(snapshot));
    rows_.show(snapshot_);
    workspaces_.show(snapshot_);
    // The edited field decides whether the engine's query replaces the typed text; when the typed
    // text stays, no signal fires.
    sync_field(search_field_, snapshot_->search, query_, &CatalogModel::queryChanged);
    sync_field(workspace_field_, snapshot_->workspaceQuery.value_or(std::string()), workspace_query_,
               &CatalogModel::workspaceQueryChanged);
    // Records are published before snapshotChanged, so presenters reacting to it find them already
    // current.
    publish_records();
    emit snapshotChanged();
    follow_connecting_as();
}

void CatalogModel::publish_records() {
    // Replaces a held value and emits its signal only when the newly made value differs by the
    // record type's equality.
    const auto publish = [this](auto& held, auto made, void (CatalogModel::*changed)()) {
        if (held == made) return;
        held = std::move(made);
        emit(this->*changed)();
    };
    publish(record_, SnapshotRecord(snapshot_.get()), &CatalogModel::snapshotRecordChanged);
    publish(translator_, Translator(language_of(snapshot_.get())), &CatalogModel::languageChanged);
    publish(screen_, screen_of(snapshot_.get()), &CatalogModel::screenChanged);
    publish(account_, AccountRecord(snapshot_.get()), &CatalogModel::accountChanged);
    // No snapshot, or no outcome, leaves an empty string.
    const auto outcome = snapshot_ ? desktop::search_outcome(*snapshot_) : std::nullopt;
    publish(search_outcome_, outcome ? translated(snapshot_.get(), *outcome) : QString(),
            &CatalogModel::searchOutcomeChanged);
}

void CatalogModel::sync_field(EditedField& field, const std::string& engine_value, QString& text,
                              void (CatalogModel::*changed)()) {
    // on_snapshot weighs the engine's value against the current text; no value means the field
    // keeps what it shows.
    const auto adopted = field.on_snapshot(engine_value, text.toStdString());
    if (!adopted) return;
    text = qt_text(*adopted);
    emit(this->*changed)();
}

void CatalogModel::follow_connecting_as() {
    const auto before = connecting_as_.shown();
    // The display says whether its delay timer stops, restarts or runs on; a change in what it
    // shows is announced afterwards in every case.
    switch (connecting_as_.on_snapshot(snapshot_->connectingAs)) {
        case ConnectingAsDisplay::Timer::Cancel: connecting_as_timer_.stop(); break;
        case ConnectingAsDisplay::Timer::Restart: connecting_as_timer_.start(); break;
        case ConnectingAsDisplay::Timer::Keep: break;
    }
    if (connecting_as_.shown() != before) emit connectingAsShownChanged();
}

void CatalogModel::on_event(interface::ShellEvent event) {
    switch (event) {
        case interface::ShellEvent::quit: emit quitRequested(); break;
        case interface::ShellEvent::focusWorkspaceSearch:
            // A counter instead of a flag, so each request changes the property and notifies, even
            // two in a row.
            ++focus_workspace_search_token_;
            emit focusWorkspaceSearchTokenChanged();
            break;
    }
}

QVariant CatalogModel::connecting_as_shown() const {
    const auto& shown = connecting_as_.shown();
    // A null QVariant while nothing is shown; otherwise a ConnectingAsRecord for QML.
    if (!shown) return {};
    return QVariant::fromValue(ConnectingAsRecord{qt_text(shown->accessId), qt_text(shown->identity)});
}

void CatalogModel::screenButtonPressed() {
    // Only a screen that carries an action sends anything; the action comes from the current
    // snapshot.
    if (auto action = state_screen(snapshot_.get()).action) dispatch(std::move(*action));
}

void CatalogModel::searchEdited(const QString& text) {
    const std::string query = text.toStdString();
    // The edit is recorded in the field before it is dispatched, so it is known when the engine's
    // next snapshot comes back through sync_field.
    search_field_.edited(query);
    if (query_ != text) {
        query_ = text;
        emit queryChanged();
    }
    // The action goes out even when the text equals what was held.
    dispatch(Action::searchChanged{.query = query});
}

void CatalogModel::viewChosen(CatalogView::Layout layout) {
    dispatch(Action::viewChanged{.view = CatalogView::to_state(layout)});
}

void CatalogModel::refreshPressed() { dispatch(Action::refreshPressed{}); }

void CatalogModel::warningDismissed() { dispatch(Action::warningDismissed{}); }

void CatalogModel::sectionToggled(const QString& key) { dispatch(Action::sectionToggled{.key = key.toStdString()}); }

void CatalogModel::accessClicked(const QString& id) { dispatch(Action::accessClicked{.id = id.toStdString()}); }

void CatalogModel::toggleFavorite(const QString& id) { dispatch(Action::toggleFavorite{.id = id.toStdString()}); }

void CatalogModel::useOtherCredential(const QString& id) {
    dispatch(Action::useOtherCredentialRequested{.id = id.toStdString()});
}

CardMenuRecord CatalogModel::cardMenu(const QString& id) const {
    // No snapshot, or an unknown id, gives the default record; only a found item sets present to
    // true.
    if (!snapshot_) return {};
    const auto item = find_item(*snapshot_, id.toStdString());
    if (!item) return {};
    const CardMenu menu = card_menu(*snapshot_, *item);
    return {.present = true,
            .favorite_label = translated(snapshot_.get(), menu.favorite_label),
            .copy_link = menu.copy_link ? qt_text(*menu.copy_link) : QString(),
            .use_other_credential = menu.use_other_credential};
}

void CatalogModel::copyText(const QString& text) {
    // Cleared first, so no earlier content of another kind stays beside the text.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void CatalogModel::panelToggled() { dispatch(Action::panelToggled{}); }

void CatalogModel::panelPresented(bool presented) {
    // The popup's change becomes a toggle action only when panel_change_sends_toggle agrees for
    // this state and snapshot.
    if (panel_change_sends_toggle(presented, snapshot_.get())) dispatch(Action::panelToggled{});
}

void CatalogModel::updatePressed() { dispatch(Action::updatePressed{}); }

void CatalogModel::credentialsOpened() { dispatch(Action::credentialsOpened{}); }

void CatalogModel::logoutPressed() { dispatch(Action::logoutPressed{}); }

void CatalogModel::workspaceSwitchOpened() { dispatch(Action::workspaceSwitchOpened{}); }

void CatalogModel::workspaceSwitchClosed() { dispatch(Action::workspaceSwitchClosed{}); }

void CatalogModel::workspaceQueryEdited(const QString& text) {
    const std::string query = text.toStdString();
    // Same steps as searchEdited, for the switcher's query and its own field.
    workspace_field_.edited(query);
    if (workspace_query_ != text) {
        workspace_query_ = text;
        emit workspaceQueryChanged();
    }
    dispatch(Action::workspaceQueryChanged{.query = query});
}

void CatalogModel::workspaceSelected(const QString& alias) {
    dispatch(Action::workspaceSelected{.alias = alias.toStdString()});
}

// Ends the application directly, with no engine action.
void CatalogModel::mainWindowClosed() { emit quitRequested(); }

void CatalogModel::linkOpened(const QString& url) { dispatch(Action::linkOpened{.url = url.toStdString()}); }

void CatalogModel::darkModeChanged(bool dark) { dispatch(Action::darkModeChanged{.dark = dark}); }

}  // namespace ombrivale::desktop
