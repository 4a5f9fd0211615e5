#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include "error/error.h"
#include "interface/action.h"
#include "interface/shell_event.h"
#include "interface/snapshot.h"
#include "model/catalog_rows_model.h"
#include "model/engine_handle.h"
#include "model/records.h"
#include "model/workspace_rows_model.h"
#include "presenters/connecting_as_display.h"
#include "rules/edited_field.h"

namespace ombrivale::desktop {

class IconImages;
class Mailbox;

// The application's one model: it holds the engine, publishes the latest snapshot to every view on
// the main thread, and sends each user intention as one interface action. It decides nothing about
// the catalog; the presenters it calls only shape the snapshot for the views.
//
// Views of other windows and sheets bind to their own presenters, which read `current()` whenever
// `snapshotChanged` fires and send through `dispatch`.
class CatalogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application shell makes the one catalog model")
    // Each record tells of a change only when what it shows changed, so a snapshot that changes
    // little (an icon arrived) redraws little.
    Q_PROPERTY(ombrivale::desktop::SnapshotRecord snapshot READ snapshot_record NOTIFY snapshotRecordChanged)
    Q_PROPERTY(ombrivale::desktop::Translator tr READ translator NOTIFY languageChanged)
    Q_PROPERTY(ombrivale::desktop::ScreenRecord screen READ screen NOTIFY screenChanged)
    Q_PROPERTY(ombrivale::desktop::AccountRecord account READ account NOTIFY accountChanged)
    // The catalog search as the user typed it.
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // What the catalog search found, as a screen reader is told it once typing settles: how many
    // accesses match, or that none does; empty while no search is typed.
    Q_PROPERTY(QString searchOutcome READ search_outcome NOTIFY searchOutcomeChanged)
    // The workspace switcher's search as the user typed it.
    Q_PROPERTY(QString workspaceQuery READ workspace_query NOTIFY workspaceQueryChanged)
    // Raised by one for every request of the engine to focus the workspace search.
    Q_PROPERTY(int focusWorkspaceSearchToken READ focus_workspace_search_token NOTIFY focusWorkspaceSearchTokenChanged)
    // The connecting-as record the window shows (a ConnectingAsRecord), or null.
    Q_PROPERTY(QVariant connectingAsShown READ connecting_as_shown NOTIFY connectingAsShownChanged)
    Q_PROPERTY(ombrivale::desktop::CatalogRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(ombrivale::desktop::WorkspaceRowsModel* workspaces READ workspaces CONSTANT)

public:
    // Starts the engine with the launch link; the model never exists without it.
    static Result<std::unique_ptr<CatalogModel>> start(const EngineFactory& engine, std::optional<std::string> link,
                                                       std::shared_ptr<IconImages> icons);
    ~CatalogModel() override;

    // The latest snapshot; none before the first.
    const interface::Snapshot* current() const { return snapshot_.get(); }
    // Sends one action to the engine, from the main thread.
    void dispatch(interface::Action action);

    SnapshotRecord snapshot_record() const { return record_; }
    Translator translator() const { return translator_; }
    ScreenRecord screen() const { return screen_; }
    AccountRecord account() const { return account_; }
    QString query() const { return query_; }
    QString search_outcome() const { return search_outcome_; }
    QString workspace_query() const { return workspace_query_; }
    int focus_workspace_search_token() const { return focus_workspace_search_token_; }
    QVariant connecting_as_shown() const;
    const std::optional<interface::ConnectingAs>& connecting_as() const { return connecting_as_.shown(); }
    CatalogRowsModel* rows() { return &rows_; }
    WorkspaceRowsModel* workspaces() { return &workspaces_; }

    // The gestures of the main window, the access cards, the account panel and the switcher.
    Q_INVOKABLE void screenButtonPressed();
    Q_INVOKABLE void searchEdited(const QString& text);
    Q_INVOKABLE void viewChosen(ombrivale::desktop::CatalogView::Layout layout);
    Q_INVOKABLE void refreshPressed();
    Q_INVOKABLE void warningDismissed();
    Q_INVOKABLE void sectionToggled(const QString& key);
    Q_INVOKABLE void accessClicked(const QString& id);
    Q_INVOKABLE void toggleFavorite(const QString& id);
    Q_INVOKABLE void useOtherCredential(const QString& id);
    // The context menu of an access, worked out as it opens: {favoriteLabel, copyLink, useOtherCredential}.
    Q_INVOKABLE ombrivale::desktop::CardMenuRecord cardMenu(const QString& id) const;
    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE void panelToggled();
    // The panel's popup opened or closed, by the user's hand or by a snapshot.
    Q_INVOKABLE void panelPresented(bool presented);
    Q_INVOKABLE void updatePressed();
    Q_INVOKABLE void credentialsOpened();
    Q_INVOKABLE void logoutPressed();
    Q_INVOKABLE void workspaceSwitchOpened();
    Q_INVOKABLE void workspaceSwitchClosed();
    Q_INVOKABLE void workspaceQueryEdited(const QString& text);
    Q_INVOKABLE void workspaceSelected(const QString& alias);
    // Closing the main window ends the application, whatever other window is open.
    Q_INVOKABLE void mainWindowClosed();

    // From the shell.
    void linkOpened(const QString& url);
    void darkModeChanged(bool dark);

signals:
    // Every snapshot, for the presenters that read `current()`.
    void snapshotChanged();
    void snapshotRecordChanged();
    void languageChanged();
    void screenChanged();
    void accountChanged();
    void queryChanged();
    void searchOutcomeChanged();
    void workspaceQueryChanged();
    void focusWorkspaceSearchTokenChanged();
    void connectingAsShownChanged();
    // The application ends: the main window closed, or the engine asks for it (a downloaded update
    // was confirmed, and installs on the way out).
    void quitRequested();

private:
    explicit CatalogModel(std::shared_ptr<IconImages> icons);

    // Takes what the mailbox holds, on the main thread.
    void collect();

    void apply(interface::Snapshot snapshot);
    void publish_records();
    void on_event(interface::ShellEvent event);
    void follow_connecting_as();
    void sync_field(EditedField& field, const std::string& engine_value, QString& text,
                    void (CatalogModel::*changed)());

    std::shared_ptr<Mailbox> mailbox_;
    std::unique_ptr<EngineHandle> engine_;
    std::shared_ptr<IconImages> icons_;
    std::shared_ptr<const interface::Snapshot> snapshot_;
    SnapshotRecord record_;
    Translator translator_;
    ScreenRecord screen_;
    AccountRecord account_;
    CatalogRowsModel rows_;
    WorkspaceRowsModel workspaces_;
    QString query_;
    QString search_outcome_;
    EditedField search_field_;
    QString workspace_query_;
    EditedField workspace_field_;
    int focus_workspace_search_token_ = 0;
    ConnectingAsDisplay connecting_as_;
    QTimer connecting_as_timer_;
};

}  // namespace ombrivale::desktop
