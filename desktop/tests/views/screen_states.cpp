#include "views/screen_states.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <QSet>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "model/accessible_button.h"
#include "model/icon_images.h"
#include "shell/preferences_scene.h"
#include "support/wait.h"

namespace ombrivale::desktop::testing {

namespace {

QVariantList items(const QString& prefix, int count, int first_offline = -1) {
    static const char* names[] = {"Servidor de arquivos", "ERP Financeiro", "Jump host", "Painel <img src=x>",
                                  "Contabilidade",        "Build farm",     "CRM",       "Banco de dados (réplica)"};
    static const char* kinds[] = {"desktop", "app", "terminal", "desktop", "app", "terminal", "app", "desktop"};
    QVariantList out;
    for (int at = 0; at < count; ++at) {
        out.push_back(QVariantMap{{"id", prefix + QString::number(at)},
                                  {"name", QString::fromUtf8(names[at % 8])},
                                  {"kind", kinds[at % 8]},
                                  {"online", at != first_offline},
                                  {"favorite", prefix == "f"},
                                  {"icon", at % 3 == 0 ? "png" : ""}});
    }
    return out;
}

QVariantMap signed_in(QVariantMap state) {
    state.insert("user", QVariantMap{{"name", "Ana Maria Souza"}, {"email", "ana@example.com"}});
    state.insert("initials", "AS");
    state.insert("currentWorkspace", QVariantMap{{"alias", "acme"}, {"label", "Acme Indústria"}});
    return state;
}

QVariantMap catalog(const QString& view) {
    return signed_in(
        {{"status", "ready"},
         {"view", view},
         {"sections",
          QVariantList{
              QVariantMap{{"key", "favorites"}, {"title", "Favoritos"}, {"items", items("f", 3)}},
              QVariantMap{{"key", "category:1"}, {"title", "Servidores"}, {"items", items("s", 6, 4)}},
              QVariantMap{{"key", "category:2"}, {"title", "Arquivo"}, {"collapsed", true}, {"items", items("a", 4)}},
              QVariantMap{{"key", "others"}, {"title", "Outros acessos"}, {"items", items("o", 2)}}}}});
}

QVariantMap with(QVariantMap state, const QVariantMap& extra) {
    for (auto field = extra.begin(); field != extra.end(); ++field) state.insert(field.key(), field.value());
    return state;
}

const int give_up_ms = int(std::chrono::milliseconds(ombrivale::testing::give_up_after).count());

// Through the objects and the items both: a view's delegates and a popup's parts are only items of
// what shows them. A view keeps delegates aside for reuse, hidden, under the names they had.
void find_named(QObject* object, const QString& name, QSet<QObject*>& seen, QObjectList& found) {
    if (!object || seen.contains(object)) return;
    seen.insert(object);
    if (object->objectName() == name) found.push_back(object);
    if (auto* window = qobject_cast<QQuickWindow*>(object)) find_named(window->contentItem(), name, seen, found);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems()) find_named(child, name, seen, found);
    }
    for (QObject* child : object->children()) find_named(child, name, seen, found);
}

QObjectList find_named(QQuickWindow* window, const QString& name) {
    QSet<QObject*> seen;
    QObjectList found;
    find_named(window, name, seen, found);
    return found;
}

bool drawn(QObject* object) {
    if (object->inherits("QQuickPopup")) return object->property("opened").toBool();
    auto* const item = qobject_cast<QQuickItem*>(object);
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

}  // namespace

std::vector<ScreenState> screen_states() {
    const QVariantMap password{{"id", "c1"},
                               {"username", "ana"},
                               {"domain", "CORP"},
                               {"kind", "password"},
                               {"lastUsedAt", "2025-03-04T10:20:30.123Z"}};
    const QVariantMap generated{{"id", "c2"},
                                {"username", "deploy"},
                                {"kind", "key"},
                                {"origin", "generated"},
                                {"publicKey",
                                 "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHq3v0wWcdG5Xk2v9yJtL6Qm deploy@acme"},
                                {"fingerprint", "SHA256:4fJ2c9qk3Xh0pW6mZ1rT8yVbN5sLdE7uA0gK2iO3jQ"}};
    const QVariantMap imported{{"id", "c3"},
                               {"username", "backup <b>ops</b>"},
                               {"domain", ""},
                               {"kind", "key"},
                               {"lastUsedAt", "not a date"}};
    const QVariantMap manager = with(catalog("grid"), {{"credentialsOpen", true},
                                                       {"credentials", QVariantList{password, generated, imported}}});
    const QVariantList workspaces{QVariantMap{{"alias", "acme"}, {"label", "Acme Indústria"}},
                                  QVariantMap{{"alias", "beta-labs"}, {"label", "Beta Labs"}},
                                  QVariantMap{{"alias", "zeta"}, {"label", "Zeta"}}};
    return {
        {"login",
         {{"status", "loggedOut"}, {"notice", QString::fromUtf8("Entre para abrir o link recebido.")}},
         false,
         {"stateScreen"}},
        {"logging-in",
         {{"status", "loggingIn"}, {"url", "http://127.0.0.1:8788/realms/test/auth?client_id=desktop"}},
         false,
         {"stateScreen"}},
        {"loading", signed_in({{"status", "loading"}}), false, {"skeleton"}},
        {"error",
         signed_in({{"status", "error"}, {"message", "a api recusou o pedido (500, sem código)"}}),
         false,
         {"stateScreen"}},
        {"library-missing",
         {{"status", "error"},
          {"libraryMissing", true},
          {"message",
           "falha no chaveiro do sistema: não foi possível carregar libsecret-1.so.0: libsecret-1.so.0: "
           "cannot open shared object file: No such file or directory"}},
         false,
         {"stateScreen"}},
        {"empty", signed_in({{"status", "ready"}, {"sections", QVariantList{}}}), false, {"stateScreen"}},
        {"no-match",
         signed_in({{"status", "ready"}, {"sections", QVariantList{}}, {"search", "fatura"}}),
         false,
         {"stateScreen"}},
        {"catalog-grid",
         with(catalog("grid"), {{"warning", QString::fromUtf8("\"Jump host\" está indisponível no momento.")}}),
         false,
         {"catalogList", "card:f0"}},
        {"catalog-list", catalog("list"), false, {"catalogList", "card:f0"}},
        {"panel",
         with(catalog("grid"), {{"panelOpen", true}, {"updateNotice", QVariantMap{{"version", "0.8.0"}}}}),
         false,
         {"accountPanel", "userChip"}},
        {"switcher",
         with(catalog("grid"), {{"panelOpen", true},
                                {"workspaceQuery", ""},
                                {"switchRecent", QVariantList{workspaces.front()}},
                                {"switchResults", workspaces}}),
         false,
         {"accountPanel", "workspace:beta-labs"}},
        {"prompt",
         with(catalog("grid"),
              {{"credentialDialog",
                QVariantMap{{"stored", QVariantList{password, QVariantMap{{"id", "c4"}, {"username", "ana.souza"}}}},
                            {"selectedId", "c1"},
                            {"canSubmit", true},
                            {"error", QString::fromUtf8("O servidor recusou a credencial.")}}}}),
         false,
         {"credentialPrompt"}},
        {"prompt-typing",
         with(catalog("grid"), {{"credentialDialog", QVariantMap{{"stored", QVariantList{}},
                                                                 {"username", "ana"},
                                                                 {"password", "segredo"},
                                                                 {"domain", "CORP"},
                                                                 {"canSubmit", true}}}}),
         false,
         {"credentialPrompt"}},
        {"connecting-as",
         with(catalog("grid"), {{"connectingAs", QVariantMap{{"accessId", "s0"}, {"identity", "CORP\\ana"}}}}),
         false,
         {"connectingAs"}},
        {"credentials", manager, false, {"credentialsManager", "credential:c1"}},
        {"change-password",
         with(manager, {{"changePasswordDialog", QVariantMap{{"username", "ana"},
                                                             {"domain", "CORP"},
                                                             {"password", "um"},
                                                             {"confirm", "dois"},
                                                             {"mismatch", true}}}}),
         false,
         {"changePasswordSheet"}},
        {"new-key",
         with(manager, {{"newKeyDialog", QVariantMap{{"mode", "paste"},
                                                     {"username", "deploy"},
                                                     {"privateKey",
                                                      "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"
                                                      "-----END OPENSSH PRIVATE KEY-----"}}}}),
         false,
         {"newKeySheet"}},
        {"new-key-result",
         with(manager,
              {{"newKeyDialog", QVariantMap{{"mode", "generate"},
                                            {"username", "deploy"},
                                            {"result", QVariantMap{{"publicKey", generated.value("publicKey")}}}}}}),
         false,
         {"newKeySheet"}},
        {"remove-confirm", with(manager, {{"removeCredentialConfirm", password}}), false, {"removeConfirm"}},
        // With an update on offer.
        {"settings",
         with(catalog("grid"), {{"updateNotice", QVariantMap{{"version", "0.8.0"}, {"downloading", true}}}}),
         true,
         {"installCli"}},
    };
}

const ScreenState& screen_state(const QString& name) {
    static const std::vector<ScreenState> states = screen_states();
    const auto found = std::ranges::find(states, name, &ScreenState::name);
    if (found == states.end()) throw std::invalid_argument("no screen state " + name.toStdString());
    return *found;
}

ScreenStage::ScreenStage() {
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    install_button_accessibles();
    QObject::connect(scripted_.model(), &CatalogModel::snapshotChanged, [this] { ++published_; });
    engine_.addImportPath(QStringLiteral("qrc:/"));
    engine_.addImageProvider(IconImages::provider, new IconImageProvider(ScriptedCatalog::icons()));
    engine_.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine_.setInitialProperties({{"catalog", QVariant::fromValue(scripted_.model())}});
    engine_.load(QUrl(QStringLiteral("qrc:/Ombrivale/Main.qml")));
    if (engine_.rootObjects().isEmpty()) throw std::runtime_error("the main window did not load");
    main_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().front());
    main_->resize(1080, 720);
    main_->show();
    main_->requestActivate();

    SettingsServices services;
    services.agents_page_url = [](std::string_view workspace, i18n::Language) -> std::optional<std::string> {
        return "https://app.ombrivale.example/w/" + std::string(workspace) + "/app#agentes";
    };
    services.open_url = [](const std::string&) {};
    settings_ = std::make_unique<PreferencesScene>(engine_, *scripted_.model(), services, *main_);

    // The module's singletons are known only to documents that import it.
    QQmlComponent style(&engine_);
    style.setData("import QtQml\nimport Ombrivale\nQtObject { readonly property QtObject style: Style }",
                  QUrl(QStringLiteral("qrc:/StyleOfTheViews.qml")));
    style_holder_.reset(style.create());
    if (!style_holder_) throw std::runtime_error("the views' style did not load");
    style_ = style_holder_->property("style").value<QObject*>();
}

ScreenStage::~ScreenStage() = default;

bool ScreenStage::show(const ScreenState& state, bool dark) {
    // Each state from a fresh window: the panel or sheet of the one before closed first.
    if (!deliver({{"status", "loading"}, {"dark", dark}}) ||
        !QTest::qWaitFor([&] { return nothing_open(); }, give_up_ms))
        return false;
    QVariantMap themed = state.snapshot;
    themed.insert("dark", dark);
    if (!deliver(themed)) return false;
    QQuickWindow* const window = window_of(state);
    if (state.settings) {
        window->show();
        window->requestActivate();
    } else {
        settings_->window()->hide();
        main_->requestActivate();
    }
    // A window that fits its height to its content (the settings) is laid out again only once the
    // display server has given it that height.
    return QTest::qWaitFor(
               [&] {
                   return window->isActive() && drawn(window, state.shown_by) &&
                          window->contentItem()->height() == window->height();
               },
               give_up_ms) &&
           canvases_painted(window) && built();
}

// A canvas paints a step or two after it is shown, once the scene graph lets it, and its picture
// reaches the window later still: each paints once more, and the state is drawn once all have.
bool ScreenStage::canvases_painted(QQuickWindow* window) {
    std::vector<std::unique_ptr<QSignalSpy>> painted;
    const std::function<void(QQuickItem*)> ask = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (item->inherits("QQuickCanvasItem")) {
            painted.push_back(std::make_unique<QSignalSpy>(item, SIGNAL(painted())));
            QMetaObject::invokeMethod(item, "requestPaint");
        }
        for (QQuickItem* child : item->childItems()) ask(child);
    };
    ask(window->contentItem());
    return QTest::qWaitFor([&] { return std::ranges::all_of(painted, [](const auto& spy) { return !spy->empty(); }); },
                           give_up_ms);
}

bool ScreenStage::built() {
    QQmlIncubationController* const incubation = engine_.incubationController();
    return QTest::qWaitFor([&] { return !incubation || incubation->incubatingObjectCount() == 0; }, give_up_ms);
}

QQuickWindow* ScreenStage::window_of(const ScreenState& state) const {
    return state.settings ? settings_->window() : main_;
}

QQuickItem* ScreenStage::item_of(const ScreenState& state) const {
    QQuickWindow* const window = window_of(state);
    const QObjectList first = find_named(window, state.shown_by.front());
    // A popup's parts lie in its own item, above the window's.
    if (first.size() == 1 && first.front()->inherits("QQuickPopup"))
        return first.front()->property("contentItem").value<QQuickItem*>()->parentItem();
    return window->contentItem();
}

QColor ScreenStage::colour(const char* name) const { return style_->property(name).value<QColor>(); }

bool ScreenStage::deliver(const QVariantMap& snapshot) {
    const int before = published_;
    scripted_.push(snapshot);
    return QTest::qWaitFor([&] { return published_ > before; }, give_up_ms);
}

bool ScreenStage::drawn(QQuickWindow* window, const QStringList& names) const {
    return std::ranges::all_of(names, [&](const QString& name) {
        return std::ranges::any_of(find_named(window, name), [](QObject* object) { return testing::drawn(object); });
    });
}

bool ScreenStage::nothing_open() const {
    const auto popups = main_->findChildren<QObject*>();
    return std::ranges::none_of(popups, [](QObject* object) {
        return object->inherits("QQuickPopup") && object->property("visible").toBool();
    });
}

}  // namespace ombrivale::desktop::testing
