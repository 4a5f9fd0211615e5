// Saves a picture of the application's windows in each of their states, light and dark, for a
// person to look at: desktop_screens OUTPUT_FOLDER. Run by tests/screens.sh. Fails, naming them,
// when the views warned on the way.
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>

#include "shell/qml_warnings.h"
#include "views/screen_states.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

int main(int argc, char** argv) {
    using namespace ombrivale::desktop;
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    install_qml_warning_recorder();

    testing::ScreenStage stage;
    for (const bool dark : {false, true}) {
        for (const auto& state : testing::screen_states()) {
            if (!stage.show(state, dark)) {
                std::fprintf(stderr, "%s was never drawn\n", qPrintable(state.name));
                return 1;
            }
            const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(state.name, dark ? "dark" : "light"));
            if (!stage.window_of(state)->grabWindow().save(file)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    }
    QStringList warnings = take_qml_warnings();
    if (warnings.empty()) return 0;
    warnings.removeDuplicates();
    std::fprintf(stderr, "the views warned:\n%s\n", qPrintable(warnings.join(QLatin1Char('\n'))));
    return 1;
}
