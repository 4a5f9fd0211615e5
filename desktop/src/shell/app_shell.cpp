#include "shell/app_shell.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include "identity/token_rotation.h"
#include "model/accessible_button.h"
#include "model/catalog_model.h"
#include "model/icon_images.h"
#include "presenters/smoke.h"
#include "rules/launch_args.h"
#include "shell/dark_mode_portal.h"
#include "shell/frame_settling.h"
#include "shell/preferences_scene.h"
#include "shell/qml_warnings.h"
#include "shell/self_test.h"
#include "shell/single_instance.h"

namespace ombrivale::desktop {

namespace {

// Two token requests of 30 s each (the provider may ask for a nonce first) and the keychain's save.
constexpr std::chrono::seconds renewal_save_limit{90};

// A compositor answers a shown window's frame within a refresh or two; one that is hidden may never.
constexpr std::chrono::seconds frame_answer_limit{1};

void say(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

// The place of the only instance; or, for a start that another instance answers, the status it
// ends with.
struct Instance {
    std::unique_ptr<SingleInstance> primary;
    std::optional<int> exit_status;
};

Instance claim_instance(const std::optional<std::string>& link) {
    const auto folder = SingleInstance::private_folder();
    // Without a private folder every start runs on its own, as without this feature.
    if (!folder) return {};
    auto primary = std::make_unique<SingleInstance>(*folder);
    if (primary->become_primary()) return {std::move(primary), std::nullopt};
    if (SingleInstance::forward(*folder, link)) return {nullptr, 0};
    say(stderr, "ombrivale-app: o Ombrivale já está aberto, mas não respondeu");
    return {nullptr, 1};
}

}  // namespace

int run_application(QGuiApplication& app, const std::vector<std::string>& args, const AppParts& parts) {
    // Before any view loads: the views' warnings are marked in the output, and fail the self-test.
    install_qml_warning_recorder();
    const bool smoke = is_smoke(args);
    const std::optional<std::string> link = launch_link(args);

    // Before the update install: a second start must not install over the running one.
    Instance instance;
    if (!smoke) {
        instance = claim_instance(link);
        if (instance.exit_status) return *instance.exit_status;
        if (parts.apply_pending_update()) return 0;
    }

    auto icons = std::make_shared<IconImages>();
    auto started = CatalogModel::start(parts.engine, link, icons);
    if (!started) {
        say(stderr, "ombrivale-app: " + started.error().what());
        return 1;
    }
    std::unique_ptr<CatalogModel> model = std::move(*started);
    QObject::connect(model.get(), &CatalogModel::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // The product's mark on every window, for the task bar and the window switcher.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Ombrivale/ombrivale.svg")));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    install_button_accessibles();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(IconImages::provider, new IconImageProvider(icons));
    engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine->setInitialProperties({{QStringLiteral("catalog"), QVariant::fromValue(model.get())}});
    engine->load(QUrl(QStringLiteral("qrc:/Ombrivale/Main.qml")));
    auto* window = engine->rootObjects().isEmpty() ? nullptr
                                                   : qobject_cast<QQuickWindow*>(engine->rootObjects().front());
    if (!window) {
        say(stderr, "ombrivale-app: a janela principal não carregou");
        return 1;
    }

    auto preferences = std::make_unique<PreferencesScene>(*engine, *model, parts.settings, *window);

    if (instance.primary) {
        QObject::connect(instance.primary.get(), &SingleInstance::linkReceived, model.get(), &CatalogModel::linkOpened);
        QObject::connect(instance.primary.get(), &SingleInstance::activationRequested, window, [window] {
            window->show();
            window->raise();
            window->requestActivate();
        });
    }

    DarkModePortal portal(QDBusConnection::sessionBus());
    QObject::connect(&portal, &DarkModePortal::darkChanged, model.get(), &CatalogModel::darkModeChanged);
    portal.start();

    std::unique_ptr<SelfTest> self_test;
    if (smoke) {
        self_test = std::make_unique<SelfTest>(
            *model,
            [](const std::string& line, int status) {
                say(stdout, line);
                QCoreApplication::exit(status);
            },
            std::chrono::seconds(smoke_timeout_seconds));
    }

    FrameSettling frames(frame_answer_limit);
    window->show();
    const int status = app.exec();
    frames.settle_all();

    // The views go before the model they read, the model (and with it the engine) before the
    // update install, and the single-instance place before it too: the new version that the
    // install starts must become the primary, not hand its start over to this ending one. So must
    // a start or a link while a renewal is saved below, as the window is gone.
    self_test.reset();
    preferences.reset();
    engine.reset();
    model.reset();
    instance.primary.reset();
    // A worker may still be renewing the session: the provider has spent the stored token once it
    // answers, so the process waits for the new one to be saved rather than end in between. A
    // signal meanwhile waits too, and a second one ends the wait and the process.
    identity::close_token_rotations(renewal_save_limit);
    if (!smoke) parts.apply_pending_update();
    return status;
}

}  // namespace ombrivale::desktop
