#include "views/scripted_settings.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <QMetaObject>

namespace ombrivale::desktop::testing {

// Shared with the install's worker thread, which waits on it.
struct InstallGate {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::optional<QString> outcome;
    bool closing = false;
};

ScriptedSettings::ScriptedSettings(QObject* parent) : QObject(parent), gate_(std::make_shared<InstallGate>()) {}

ScriptedSettings::~ScriptedSettings() {
    std::lock_guard lock(gate_->mutex);
    gate_->closing = true;
    gate_->changed.notify_all();
}

int ScriptedSettings::installs_started() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->started;
}

void ScriptedSettings::set_catalog(CatalogModel* catalog) {
    catalog_ = catalog;
    SettingsServices services;
    services.install_to_path =
        [gate = gate_, self = QPointer<ScriptedSettings>(this)]() -> std::expected<void, interface::InstallError> {
        std::unique_lock lock(gate->mutex);
        ++gate->started;
        QMetaObject::invokeMethod(
            self.get(),
            [self] {
                if (self) emit self->installsChanged();
            },
            Qt::QueuedConnection);
        gate->changed.wait(lock, [&] { return gate->outcome || gate->closing; });
        const QString outcome = gate->outcome.value_or("failure");
        gate->outcome.reset();
        if (outcome == "throw") throw std::runtime_error("o instalador falhou");
        if (outcome == "failure")
            return std::unexpected(interface::InstallError::Failed{.message = "pkexec saiu com 126"});
        return {};
    };
    services.agents_page_url = [this](std::string_view workspace,
                                      i18n::Language language) -> std::optional<std::string> {
        if (agents_url_.isNull()) return std::nullopt;
        const std::string english = i18n::resolve(language) == i18n::Language::En ? "/en" : "";
        return agents_url_.toString().toStdString() + english + "/w/" + std::string(workspace) + "/app#agentes";
    };
    services.open_url = [this](const std::string& url) {
        opened_.push_back(QString::fromStdString(url));
        emit openedChanged();
    };
    preferences_ = std::make_unique<PreferencesModel>(*catalog, std::move(services));
    emit preferencesChanged();
}

void ScriptedSettings::finishInstall(const QString& outcome) {
    std::lock_guard lock(gate_->mutex);
    gate_->outcome = outcome;
    gate_->changed.notify_all();
}

}  // namespace ombrivale::desktop::testing
