// ombrivale-app: the desktop application.
#include <cstdio>
#include <string>
#include <vector>

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>

#include "platform/process_start.h"
#include "platform/services.h"
#include "platform/signal_owner.h"
#include "shell/app_shell.h"
#include "shell/runtime_parts.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

int main(int argc, char** argv) {
    if (auto started = ombrivale::platform::start_process(); !started) {
        std::fprintf(stderr, "ombrivale-app: %s\n", started.error().what().c_str());
        return 1;
    }
    if (auto owned = ombrivale::platform::own_signals(ombrivale::platform::SignalReception::caught); !owned) {
        std::fprintf(stderr, "ombrivale-app: %s\n", owned.error().what().c_str());
        return 1;
    }
    // On X11 Qt waits its update idle time (5 ms) before drawing each frame; the answer to a
    // keystroke should not wait.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ombrivale"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ombrivale"));
    // The command line as given: Qt has taken out only the options it handles itself.
    const std::vector<std::string> args(argv, argv + argc);
    return ombrivale::desktop::run_application(app, args,
                                               ombrivale::desktop::runtime_parts(
                                                   ombrivale::platform::system_services()));
}
