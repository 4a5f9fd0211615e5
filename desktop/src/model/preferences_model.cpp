/*
 * The preferences sheet's model turns the user's choices into engine actions and reads theme,
 * language, version and update caption from the current snapshot. The install to path runs on a
 * detached worker thread, and its outcome comes back through a shared InstallReply as a queued
 * call on the main thread. The destructor closes that reply, so a worker that ends later posts
 * nothing. Once attached to the catalog, each snapshot is weighed against the update-checking flag
 * of the one before, and `updateCheckAnswered` is emitted when that yields an outcome.
 */
#include "model/preferences_model.h"

#include <mutex>
#include <thread>

#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

#include "model/records.h"

namespace ombrivale::desktop {

// Carries the install's outcome from its worker thread to the model on the main thread. The model
// closes it on its way out, so a worker that ends later (the administrator prompt may stay open
// past the window, even past the application's end) reaches for nothing that is gone.
class InstallReply {
public:
    explicit InstallReply(PreferencesModel* receiver) : receiver_(receiver) {}

    // From the worker.
    void post(std::function<void(PreferencesModel&)> deliver) {
        std::lock_guard lock(mutex_);
        // Once closed, posts are dropped; the queued call is made under the lock, so `close`
        // cannot slip in between the check and the call.
        if (!receiver_) return;
        // The lambda captures its own copy of the pointer, because `receiver_` may be cleared
        // before the call runs.
        PreferencesModel* receiver = receiver_;
        QMetaObject::invokeMethod(
            receiver_, [receiver, deliver = std::move(deliver)] { deliver(*receiver); }, Qt::QueuedConnection);
    }

    void close() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    PreferencesModel* receiver_;
};

namespace {

using interface::Action;

bool run_install(const SettingsServices& services) {
    // With no installer supplied, the install simply reads as failed.
    if (!services.install_to_path) return false;
    try {
        // Only whether a value came back counts; the error itself is discarded.
        return services.install_to_path().has_value();
    } catch (...) {
        // Any failure reads the same to the user; its text is never shown.
        return false;
    }
}

}  // namespace

PreferencesModel::PreferencesModel(CatalogModel& catalog, SettingsServices services, QObject* parent)
    : SheetModel(parent), services_(std::move(services)), reply_(std::make_shared<InstallReply>(this)) {
    set_catalog(&catalog);
}

// Closes the reply before the model goes, so later worker posts do nothing.
PreferencesModel::~PreferencesModel() { reply_->close(); }

void PreferencesModel::attached(CatalogModel& catalog) {
    connect(&catalog, &CatalogModel::snapshotChanged, this, [this] {
        const interface::Snapshot* now = snapshot();
        if (!now) return;
        if (const auto outcome = update_check_outcome(update_checking_, *now))
            emit updateCheckAnswered(translated(*outcome));
        // The flag is stored after the comparison, so the next snapshot is compared with this one.
        update_checking_ = now->updateChecking;
    });
}

Theme::Choice PreferencesModel::theme() const {
    return Theme::from_state(snapshot() ? snapshot()->preferences.theme : local_state::Theme::System);
}

Language::Choice PreferencesModel::language_choice() const {
    return Language::from_state(snapshot() ? snapshot()->preferences.language : i18n::Language::System);
}

QString PreferencesModel::version() const {
    return translated({"preferences.updates.version", {{"version", snapshot() ? snapshot()->version : ""}}});
}

QString PreferencesModel::update_caption() const {
    const auto caption = desktop::update_caption(snapshot());
    return caption ? translated(*caption) : QString();
}

void PreferencesModel::themeChosen(Theme::Choice theme) {
    dispatch(Action::themeSelected{.theme = Theme::to_state(theme)});
}

void PreferencesModel::languageChosen(Language::Choice language) {
    dispatch(Action::languageSelected{.language = Language::to_state(language)});
}

void PreferencesModel::retinaToggled(bool enabled) { dispatch(Action::retinaDefaultToggled{.enabled = enabled}); }

void PreferencesModel::checkUpdate() { dispatch(Action::checkUpdatePressed{}); }

void PreferencesModel::install() {
    // If `begin` declines, no thread starts and no change is emitted.
    if (!install_.begin()) return;
    emit changed();
    // The thread captures copies of the services and the shared reply, never `this`.
    std::thread([services = services_, reply = reply_] {
        const bool succeeded = run_install(services);
        reply->post([succeeded](PreferencesModel& model) { model.install_finished(succeeded); });
    }).detach();
}

void PreferencesModel::install_finished(bool succeeded) {
    install_.finish(succeeded);
    emit changed();
}

std::optional<std::string> PreferencesModel::agents_page() const {
    // Without a configured URL there is no page, and `openAgentsPage` does nothing.
    if (!services_.agents_page_url) return std::nullopt;
    return desktop::agents_page(snapshot(), services_.agents_page_url);
}

void PreferencesModel::openAgentsPage() {
    const auto page = agents_page();
    if (!page) return;
    // A supplied opener is used in place of the desktop's default URL handler.
    if (services_.open_url)
        services_.open_url(*page);
    else
        QDesktopServices::openUrl(QUrl(qt_text(*page), QUrl::StrictMode));
}

void PreferencesModel::opened() { dispatch(Action::preferencesOpened{}); }

void PreferencesModel::closed() { dispatch(Action::preferencesClosed{}); }

}  // namespace ombrivale::desktop
