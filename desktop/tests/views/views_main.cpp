// The views under Qt Quick Test, offscreen, against a scripted catalog: `tst_*.qml` beside this file.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

#include "model/icon_images.h"
#include "views/screen_reader.h"
#include "views/scripted_catalog.h"
#include "views/scripted_settings.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

namespace {

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        qmlRegisterType<ombrivale::desktop::testing::ScriptedCatalog>("OmbrivaleTest", 1, 0, "ScriptedCatalog");
        qmlRegisterType<ombrivale::desktop::testing::ScriptedSettings>("OmbrivaleTest", 1, 0, "ScriptedSettings");
        qmlRegisterType<ombrivale::desktop::testing::ScreenReader>("OmbrivaleTest", 1, 0, "ScreenReader");
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(ombrivale::desktop::IconImages::provider,
                                 new ombrivale::desktop::IconImageProvider(
                                     ombrivale::desktop::testing::ScriptedCatalog::icons()));
        engine->addImageProvider(QStringLiteral("symbol"), new ombrivale::desktop::SymbolImageProvider);
    }
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(desktop_views, Setup)

#include "views_main.moc"
