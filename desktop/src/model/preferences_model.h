#pragma once

#include <memory>

#include "model/settings_services.h"
#include "model/sheet_model.h"
#include "model/view_enums.h"
#include "presenters/preferences.h"

namespace ombrivale::desktop {

class InstallReply;

// The settings window's model: the preferences of the latest snapshot, the update check, linking
// the command-line program into the PATH and the agents page. The window tells it when it opens
// and closes.
class PreferencesModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(Preferences)
    QML_UNCREATABLE("the application shell makes the settings window's model")
    Q_PROPERTY(ombrivale::desktop::Theme::Choice theme READ theme NOTIFY changed)
    // The stored choice, not the language it resolves to.
    Q_PROPERTY(ombrivale::desktop::Language::Choice language READ language_choice NOTIFY changed)
    Q_PROPERTY(bool retinaDefault READ retina_default NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    // The note of an update on offer or downloading, or empty.
    Q_PROPERTY(QString updateCaption READ update_caption NOTIFY changed)
    Q_PROPERTY(bool installing READ installing NOTIFY changed)
    Q_PROPERTY(QString installLabel READ install_label NOTIFY changed)
    Q_PROPERTY(bool agentsPageAvailable READ agents_page_available NOTIFY changed)

public:
    PreferencesModel(CatalogModel& catalog, SettingsServices services, QObject* parent = nullptr);
    ~PreferencesModel() override;

    Theme::Choice theme() const;
    Language::Choice language_choice() const;
    bool retina_default() const { return snapshot() && snapshot()->preferences.retina_default; }
    QString version() const;
    QString update_caption() const;
    bool installing() const { return install_.installing(); }
    QString install_label() const { return translated(install_.label()); }
    bool agents_page_available() const { return agents_page().has_value(); }

    Q_INVOKABLE void themeChosen(ombrivale::desktop::Theme::Choice theme);
    Q_INVOKABLE void languageChosen(ombrivale::desktop::Language::Choice language);
    Q_INVOKABLE void retinaToggled(bool enabled);
    Q_INVOKABLE void checkUpdate();
    // Starts one install off the main thread; a click while one runs does nothing.
    Q_INVOKABLE void install();
    Q_INVOKABLE void openAgentsPage();
    // The window was shown, or closed.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closed();

signals:
    // A check for an update that the user asked for was answered: what a screen reader is told.
    void updateCheckAnswered(const QString& outcome);

protected:
    void attached(CatalogModel& catalog) override;

private:
    std::optional<std::string> agents_page() const;
    void install_finished(bool succeeded);

    SettingsServices services_;
    InstallPath install_;
    std::shared_ptr<InstallReply> reply_;
    bool update_checking_ = false;
};

}  // namespace ombrivale::desktop
