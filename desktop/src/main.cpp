// ombrivale-app: the desktop application.
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "shell/app_shell.h"
#include "shell/runtime_parts.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ombrivale"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ombrivale"));
    // The command line as given: Qt has taken out only the options it handles itself.
    const std::vector<std::string> args(argv, argv + argc);
    return ombrivale::desktop::run_application(app, args, ombrivale::desktop::runtime_parts());
}
