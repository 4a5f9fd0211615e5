#include "shell/preferences_scene.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "model/preferences_model.h"

namespace ombrivale::desktop {

PreferencesScene::PreferencesScene(QQmlEngine& engine, CatalogModel& catalog, SettingsServices services,
                                   QQuickWindow& main)
    : model_(std::make_unique<PreferencesModel>(catalog, std::move(services))) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ombrivale/PreferencesWindow.qml")));
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("preferences"), QVariant::fromValue(model_.get())},
         {QStringLiteral("mainWindow"), QVariant::fromValue(static_cast<QObject*>(&main))}});
    window_.reset(qobject_cast<QQuickWindow*>(made));
    if (!window_) {
        delete made;
        qWarning("ombrivale-app: a janela de preferências não carregou: %s", qPrintable(component.errorString()));
        return;
    }
    main.setProperty("preferencesWindow", QVariant::fromValue(static_cast<QObject*>(window_.get())));
}

PreferencesScene::~PreferencesScene() = default;

}  // namespace ombrivale::desktop
