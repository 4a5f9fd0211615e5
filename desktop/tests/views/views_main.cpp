// The views under Qt Quick Test, offscreen, against a scripted catalog: `tst_*.qml` beside this file.
// A QML or JavaScript warning fails the test during which it came (the harness asks for that in
// each test's init()), and the run, whenever it came.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>

#include <cstdio>

#include "model/accessible_button.h"
#include "model/icon_images.h"
#include "rules/qml_warning.h"
#include "shell/qml_warnings.h"
#include "views/screen_reader.h"
#include "views/scripted_catalog.h"
#include "views/scripted_settings.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

namespace {

// What the harness calls at the start of each test.
class QmlWarnings : public QObject {
    Q_OBJECT

public:
    // Qt Quick Test puts its own message handler in place when it starts its log, after the first
    // test file has loaded; the recorder goes in front of it, and the test fails on each warning
    // the recorder passes on to it.
    Q_INVOKABLE void failTheTestOnThem() {
        ombrivale::desktop::install_qml_warning_recorder();
        const auto mark = ombrivale::desktop::qml_warning_mark;
        QTest::failOnWarning(QRegularExpression(
            u'^' + QRegularExpression::escape(QString::fromUtf8(mark.data(), qsizetype(mark.size())))));
    }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        ombrivale::desktop::install_button_accessibles();
        qmlRegisterType<ombrivale::desktop::testing::ScriptedCatalog>("OmbrivaleTest", 1, 0, "ScriptedCatalog");
        qmlRegisterType<ombrivale::desktop::testing::ScriptedSettings>("OmbrivaleTest", 1, 0, "ScriptedSettings");
        qmlRegisterType<ombrivale::desktop::testing::ScreenReader>("OmbrivaleTest", 1, 0, "ScreenReader");
        qmlRegisterSingletonInstance("OmbrivaleTest", 1, 0, "QmlWarnings", &warnings_);
    }

    // Once per test file, so that what a file's loading warns is recorded too.
    void qmlEngineAvailable(QQmlEngine* engine) {
        ombrivale::desktop::install_qml_warning_recorder();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(ombrivale::desktop::IconImages::provider,
                                 new ombrivale::desktop::IconImageProvider(
                                     ombrivale::desktop::testing::ScriptedCatalog::icons()));
        engine->addImageProvider(QStringLiteral("symbol"), new ombrivale::desktop::SymbolImageProvider);
    }

private:
    QmlWarnings warnings_;
};

}  // namespace

int main(int argc, char** argv) {
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    const int status = quick_test_main_with_setup(argc, argv, "desktop_views", QUICK_TEST_SOURCE_DIR, &setup);
    QStringList warnings = ombrivale::desktop::take_qml_warnings();
    if (warnings.empty()) return status;
    warnings.removeDuplicates();
    std::fprintf(stderr, "desktop_views: the views warned:\n%s\n", qPrintable(warnings.join(QLatin1Char('\n'))));
    return 1;
}

#include "views_main.moc"
