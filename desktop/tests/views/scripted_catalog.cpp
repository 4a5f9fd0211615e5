#include "views/scripted_catalog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>

#include "icons/png_encoding.h"
#include "model/icon_images.h"
#include "model/mailbox.h"
#include "support/action_text.h"
#include "views/scripted_sheets.h"

namespace ombrivale::desktop::testing {

// Records each action; the catalog reads them on the main thread.
class ScriptedEngine : public EngineHandle {
public:
    explicit ScriptedEngine(ScriptedCatalog* owner) : owner_(owner) {}

    void dispatch(interface::Action action) override {
        actions_.push_back(QString::fromStdString(action_text(action)));
        emit owner_->actionsChanged();
    }

    QStringList actions_;

private:
    ScriptedCatalog* owner_;
};

namespace {

std::string text(const QVariant& value) { return value.toString().toStdString(); }

std::optional<std::string> optional_text(const QVariantMap& map, const QString& key) {
    if (!map.contains(key) || map.value(key).isNull()) return std::nullopt;
    return text(map.value(key));
}

interface::Status status_of(const QVariantMap& description) {
    const QString status = description.value("status", "ready").toString();
    if (status == "loading") return interface::Status::loading {
        };
    if (status == "loggedOut") return interface::Status::loggedOut {
        };
    if (status == "loggingIn") return interface::Status::loggingIn {
            .url = optional_text(description, "url")
        };
    if (status == "error") return interface::Status::error {
            .message = text(description.value("message")),
            .libraryMissing = description.value("libraryMissing").toBool()
        };
    return interface::Status::ready {};
}

interface::WorkspaceItem workspace_of(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return workspace(text(value));
    const QVariantMap map = value.toMap();
    return workspace(text(map.value("alias")), text(map.value("label")));
}

std::vector<interface::WorkspaceItem> workspaces_of(const QVariant& value) {
    std::vector<interface::WorkspaceItem> out;
    for (const QVariant& one : value.toList()) out.push_back(workspace_of(one));
    return out;
}

api::ConnectionKind kind_of(const QString& kind) {
    if (kind == "app") return api::ConnectionKind::App;
    if (kind == "terminal") return api::ConnectionKind::Terminal;
    return api::ConnectionKind::Desktop;
}

}  // namespace

std::string png_bytes() {
    std::string rgba;
    for (int pixel = 0; pixel < 16 * 16; ++pixel) rgba += std::string("\xC8\x28\x28\xFF", 4);
    return *runtime::icons::encode_png({.width = 16, .height = 16, .rgba = std::move(rgba)});
}

ScriptedCatalog::ScriptedCatalog(QObject* parent) : QObject(parent) {
    auto started = CatalogModel::start(
        [this](std::shared_ptr<Mailbox> mailbox, std::optional<std::string>) -> Result<std::unique_ptr<EngineHandle>> {
            mailbox_ = std::move(mailbox);
            auto engine = std::make_unique<ScriptedEngine>(this);
            engine_ = engine.get();
            return engine;
        },
        std::nullopt, icons());
    model_ = std::move(*started);
}

ScriptedCatalog::~ScriptedCatalog() = default;

std::shared_ptr<IconImages> ScriptedCatalog::icons() {
    static const auto shared = std::make_shared<IconImages>();
    return shared;
}

QStringList ScriptedCatalog::actions() const { return engine_->actions_; }

void ScriptedCatalog::clearActions() {
    engine_->actions_.clear();
    emit actionsChanged();
}

QString ScriptedCatalog::clipboard() const { return QGuiApplication::clipboard()->text(); }

void ScriptedCatalog::push(const QVariantMap& description) { push(snapshot_of(description)); }

void ScriptedCatalog::push(interface::Snapshot snapshot) { mailbox_->post(std::move(snapshot)); }

void ScriptedCatalog::event(const QString& name) {
    mailbox_->post(name == "quit" ? interface::ShellEvent::quit : interface::ShellEvent::focusWorkspaceSearch);
}

SharedItem ScriptedCatalog::item_of(const QVariantMap& description) {
    const std::string id = text(description.value("id"));
    std::optional<std::string> icon;
    const QString icon_kind = description.value("icon").toString();
    if (icon_kind == "png") icon = png_bytes();
    if (icon_kind == "garbage") icon = "not an image";
    SharedItem made = item(id, {.kind = kind_of(description.value("kind").toString()),
                                .online = description.value("online", true).toBool(),
                                .favorite = description.value("favorite", false).toBool(),
                                .icon = std::move(icon)});
    if (description.contains("name")) {
        state::Item named = *made;
        named.access.name = text(description.value("name"));
        made = SharedItem(std::move(named));
    }
    // The same description keeps the access's identity, as the engine keeps an unchanged item.
    const auto known = items_.find(id);
    if (known != items_.end() && known->second->access == made->access &&
        known->second->icon.has_value() == made->icon.has_value())
        return known->second;
    items_.insert_or_assign(id, made);
    return made;
}

interface::Snapshot ScriptedCatalog::snapshot_of(const QVariantMap& description) {
    std::vector<interface::SectionSnapshot> sections;
    for (const QVariant& value : description.value("sections").toList()) {
        const QVariantMap map = value.toMap();
        std::vector<SharedItem> items;
        for (const QVariant& one : map.value("items").toList()) items.push_back(item_of(one.toMap()));
        sections.push_back(section(text(map.value("key")), optional_text(map, "title"), std::move(items),
                                   map.value("collapsed", false).toBool()));
    }
    interface::Snapshot snapshot = ready(std::move(sections));
    snapshot.status = status_of(description);
    if (description.contains("empty")) snapshot.empty = description.value("empty").toBool();
    snapshot.search = text(description.value("search"));
    if (description.contains("currentWorkspace"))
        snapshot.currentWorkspace = workspace_of(description.value("currentWorkspace"));
    snapshot.switchRecent = workspaces_of(description.value("switchRecent"));
    snapshot.switchResults = workspaces_of(description.value("switchResults"));
    snapshot.workspaceQuery = optional_text(description, "workspaceQuery");
    snapshot.notice = optional_text(description, "notice");
    snapshot.warning = optional_text(description, "warning");
    snapshot.panelOpen = description.value("panelOpen", false).toBool();
    const QVariantMap user = description.value("user").toMap();
    snapshot.user = {.name = text(user.value("name")), .email = text(user.value("email"))};
    snapshot.initials = text(description.value("initials"));
    snapshot.dark = description.value("dark", false).toBool();
    snapshot.preferences.view = description.value("view") == "list" ? local_state::View::List : local_state::View::Grid;
    snapshot.language = description.value("language") == "en" ? i18n::Language::En : i18n::Language::Pt;
    snapshot.updateChecking = description.value("updateChecking", false).toBool();
    if (description.contains("updateNotice")) {
        const QVariantMap notice = description.value("updateNotice").toMap();
        snapshot.updateNotice = interface::UpdateNotice {
            .version = text(notice.value("version")), .mandatory = false,
            .downloading = notice.value("downloading", false).toBool(), .downloaded = false
        };
    }
    if (description.contains("connectingAs")) {
        const QVariantMap as = description.value("connectingAs").toMap();
        snapshot.connectingAs = interface::ConnectingAs {
            .accessId = text(as.value("accessId")), .identity = text(as.value("identity"))
        };
    }
    describe_sheets(snapshot, description);
    return snapshot;
}

}  // namespace ombrivale::desktop::testing
