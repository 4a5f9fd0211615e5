#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

#include "model/catalog_model.h"
#include "model/preferences_model.h"

namespace ombrivale::desktop::testing {

struct InstallGate;

// The settings window's model over stand-in services: an install that waits until the test lets
// it end (with success or failure), an agents page address the test sets, and an opener that only
// records what it was asked to open.
class ScriptedSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(ombrivale::desktop::CatalogModel* catalog READ catalog WRITE set_catalog)
    Q_PROPERTY(ombrivale::desktop::PreferencesModel* preferences READ preferences NOTIFY preferencesChanged)
    // What the agents page function gives; null for none.
    Q_PROPERTY(QVariant agentsUrl MEMBER agents_url_)
    Q_PROPERTY(int installsStarted READ installs_started NOTIFY installsChanged)
    Q_PROPERTY(QStringList opened MEMBER opened_ NOTIFY openedChanged)

public:
    explicit ScriptedSettings(QObject* parent = nullptr);
    ~ScriptedSettings() override;

    CatalogModel* catalog() const { return catalog_; }
    void set_catalog(CatalogModel* catalog);
    PreferencesModel* preferences() const { return preferences_.get(); }
    int installs_started() const;

    // Ends the install under way: "success", "failure" (the installer's error) or "throw".
    Q_INVOKABLE void finishInstall(const QString& outcome);

signals:
    void preferencesChanged();
    void installsChanged();
    void openedChanged();

private:
    CatalogModel* catalog_ = nullptr;
    std::unique_ptr<PreferencesModel> preferences_;
    std::shared_ptr<InstallGate> gate_;
    QVariant agents_url_;
    QStringList opened_;
};

}  // namespace ombrivale::desktop::testing
