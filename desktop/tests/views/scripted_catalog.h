#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "model/catalog_model.h"
#include "support/snapshots.h"

namespace ombrivale::desktop::testing {

class ScriptedEngine;

// A small PNG image, as the runtime hands icons over.
std::string png_bytes();

// A catalog whose engine is a script: the test pushes snapshots (described as JavaScript objects)
// and shell events, and reads back every action the views sent. Deliveries go through the model's
// mailbox like the engine's do.
//
// A snapshot description: {status: "ready" | "loading" | "loggedOut" | "loggingIn" | "error", url,
// message, notice, warning, sections: [{key, title, collapsed, items: [{id, name, kind, online,
// favorite, icon: "png" | "garbage"}]}], currentWorkspace: "alias" | {alias, label}, switchRecent,
// switchResults, workspaceQuery, panelOpen, user: {name, email}, initials, dark, view, language,
// search, updateNotice: {version, downloading}, updateChecking, connectingAs: {accessId, identity}}. An access
// described the same way twice keeps its identity.
class ScriptedCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(ombrivale::desktop::CatalogModel* model READ model CONSTANT)
    Q_PROPERTY(QStringList actions READ actions NOTIFY actionsChanged)

public:
    explicit ScriptedCatalog(QObject* parent = nullptr);
    ~ScriptedCatalog() override;

    // The icon images every scripted catalog registers with, for the image provider of the tests.
    static std::shared_ptr<IconImages> icons();

    CatalogModel* model() { return model_.get(); }
    QStringList actions() const;

    Q_INVOKABLE void push(const QVariantMap& description);
    // "quit" or "focusWorkspaceSearch".
    Q_INVOKABLE void event(const QString& name);
    using QObject::event;
    Q_INVOKABLE void clearActions();
    Q_INVOKABLE QString clipboard() const;

    void push(interface::Snapshot snapshot);

signals:
    void actionsChanged();

private:
    interface::Snapshot snapshot_of(const QVariantMap& description);
    SharedItem item_of(const QVariantMap& description);

    std::shared_ptr<Mailbox> mailbox_;
    ScriptedEngine* engine_ = nullptr;
    std::unique_ptr<CatalogModel> model_;
    std::map<std::string, SharedItem> items_;
};

}  // namespace ombrivale::desktop::testing
