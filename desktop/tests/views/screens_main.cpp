// Saves a picture of the main window in each of its states, light and dark, for a person to look
// at: desktop_screens OUTPUT_FOLDER. Run by tests/screens.sh.
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

#include "model/icon_images.h"
#include "shell/preferences_scene.h"
#include "views/scripted_catalog.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

namespace {

using ombrivale::desktop::testing::ScriptedCatalog;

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

// Lets the window take the snapshot, lay out and load its images.
void settle(int ms = 400) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    ScriptedCatalog scripted;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(ombrivale::desktop::IconImages::provider,
                            new ombrivale::desktop::IconImageProvider(ScriptedCatalog::icons()));
    engine.addImageProvider(QStringLiteral("symbol"), new ombrivale::desktop::SymbolImageProvider);
    engine.setInitialProperties({{"catalog", QVariant::fromValue(scripted.model())}});
    engine.load(QUrl(QStringLiteral("qrc:/Ombrivale/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    window->resize(1080, 720);
    window->show();
    window->requestActivate();

    QVariantMap switcher = catalog("grid");
    switcher.insert("panelOpen", true);
    switcher.insert("workspaceQuery", "");
    switcher.insert("switchRecent", QVariantList{QVariantMap{{"alias", "acme"}, {"label", "Acme Indústria"}}});
    switcher.insert("switchResults", QVariantList{QVariantMap{{"alias", "acme"}, {"label", "Acme Indústria"}},
                                                  QVariantMap{{"alias", "beta-labs"}, {"label", "Beta Labs"}},
                                                  QVariantMap{{"alias", "zeta"}, {"label", "Zeta"}}});
    QVariantMap panel = catalog("grid");
    panel.insert("panelOpen", true);
    panel.insert("updateNotice", QVariantMap{{"version", "0.8.0"}});
    QVariantMap grid_with_warning = catalog("grid");
    grid_with_warning.insert("warning", QString::fromUtf8("\"Jump host\" está indisponível no momento."));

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
    QVariantMap prompt = catalog("grid");
    prompt.insert("credentialDialog",
                  QVariantMap{{"stored", QVariantList{password, QVariantMap{{"id", "c4"}, {"username", "ana.souza"}}}},
                              {"selectedId", "c1"},
                              {"canSubmit", true},
                              {"error", QString::fromUtf8("O servidor recusou a credencial.")}});
    QVariantMap prompt_typing = catalog("grid");
    prompt_typing.insert("credentialDialog", QVariantMap{{"stored", QVariantList{}},
                                                         {"username", "ana"},
                                                         {"password", "segredo"},
                                                         {"domain", "CORP"},
                                                         {"canSubmit", true}});
    QVariantMap connecting = catalog("grid");
    connecting.insert("connectingAs", QVariantMap{{"accessId", "s0"}, {"identity", "CORP\\ana"}});
    QVariantMap manager = catalog("grid");
    manager.insert("credentialsOpen", true);
    manager.insert("credentials", QVariantList{password, generated, imported});
    QVariantMap change_password = manager;
    change_password.insert("changePasswordDialog", QVariantMap{{"username", "ana"},
                                                               {"domain", "CORP"},
                                                               {"password", "um"},
                                                               {"confirm", "dois"},
                                                               {"mismatch", true}});
    QVariantMap new_key = manager;
    new_key.insert("newKeyDialog",
                   QVariantMap{{"mode", "paste"},
                               {"username", "deploy"},
                               {"privateKey",
                                "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n-----END OPENSSH "
                                "PRIVATE KEY-----"}});
    QVariantMap new_key_result = manager;
    new_key_result.insert("newKeyDialog",
                          QVariantMap{{"mode", "generate"},
                                      {"username", "deploy"},
                                      {"result", QVariantMap{{"publicKey", generated.value("publicKey")}}}});
    QVariantMap remove_confirm = manager;
    remove_confirm.insert("removeCredentialConfirm", password);

    const std::pair<const char*, QVariantMap> states[] = {
        {"login", {{"status", "loggedOut"}, {"notice", QString::fromUtf8("Entre para abrir o link recebido.")}}},
        {"logging-in", {{"status", "loggingIn"}, {"url", "http://127.0.0.1:8788/realms/test/auth?client_id=desktop"}}},
        {"loading", signed_in({{"status", "loading"}})},
        {"error", signed_in({{"status", "error"}, {"message", "a api recusou o pedido (500, sem código)"}})},
        {"library-missing",
         {{"status", "error"},
          {"libraryMissing", true},
          {"message",
           "falha no chaveiro do sistema: não foi possível carregar libsecret-1.so.0: libsecret-1.so.0: "
           "cannot open shared object file: No such file or directory"}}},
        {"empty", signed_in({{"status", "ready"}, {"sections", QVariantList{}}})},
        {"no-match", signed_in({{"status", "ready"}, {"sections", QVariantList{}}, {"search", "fatura"}})},
        {"catalog-grid", grid_with_warning},
        {"catalog-list", catalog("list")},
        {"panel", panel},
        {"switcher", switcher},
        {"prompt", prompt},
        {"prompt-typing", prompt_typing},
        {"connecting-as", connecting},
        {"credentials", manager},
        {"change-password", change_password},
        {"new-key", new_key},
        {"new-key-result", new_key_result},
        {"remove-confirm", remove_confirm},
    };
    for (const bool dark : {false, true}) {
        for (const auto& [name, state] : states) {
            QVariantMap themed = state;
            themed.insert("dark", dark);
            // Each state from a fresh window state: the panel of the previous one closes first.
            scripted.push(QVariantMap{{"status", "loading"}, {"dark", dark}});
            settle(100);
            scripted.push(themed);
            // The connecting-as sheet shows only once its record has lasted a moment.
            settle(themed.contains("connectingAs") ? 900 : 400);
            const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(name, dark ? "dark" : "light"));
            if (!window->grabWindow().save(file)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }

    // The settings window, with an update on offer.
    ombrivale::desktop::SettingsServices services;
    services.agents_page_url = [](std::string_view workspace, ombrivale::i18n::Language) -> std::optional<std::string> {
        return "https://app.ombrivale.example/w/" + std::string(workspace) + "/app#agentes";
    };
    services.open_url = [](const std::string&) {};
    ombrivale::desktop::PreferencesScene settings(engine, *scripted.model(), services, *window);
    settings.window()->show();
    for (const bool dark : {false, true}) {
        QVariantMap state = catalog("grid");
        state.insert("dark", dark);
        state.insert("theme", dark ? "dark" : "system");
        state.insert("updateNotice", QVariantMap{{"version", "0.8.0"}, {"downloading", true}});
        scripted.push(state);
        settle();
        const QString file = out.filePath(QStringLiteral("settings-%1.png").arg(dark ? "dark" : "light"));
        if (!settings.window()->grabWindow().save(file)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
