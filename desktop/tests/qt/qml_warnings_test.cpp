/*
 * Checks the QML warning recorder by putting a capturing handler in place first. The test then
 * loads an inline component that causes a binding loop, a reference error, a console warning and a
 * type error, and afterwards logs a plain qWarning. The recorder must keep the four engine
 * messages but not the plain one. Each kept warning must also reach the earlier handler with the
 * marker prefix, while the plain one reaches it unmarked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>

#include "shell/qml_warnings.h"

namespace ombrivale::desktop {
namespace {

// What reached the handler that was in place before the recorder.
QStringList passed_on;
void keep(QtMsgType, const QMessageLogContext&, const QString& text) { passed_on.push_back(text); }

bool one_has(const QStringList& texts, const QString& part) {
    return std::ranges::any_of(texts, [&](const QString& text) { return text.contains(part); });
}

// The engine's own words, as Qt 6 writes them: the recorder must know them when they come.
TEST(QmlWarningRecorder, KeepsWhatTheEngineReportsAndPassesItOnMarked) {
    // Installed first so the recorder, installed next, has it as the handler to pass messages on
    // to.
    const QtMessageHandler before = qInstallMessageHandler(keep);
    install_qml_warning_recorder();
    // Drains anything already recorded, so only this test's warnings are counted.
    take_qml_warnings();
    passed_on.clear();
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\n"
            "QtObject {\n"
            "    property int loop: loop + 1\n"
            "    property string name: missing\n"
            "    Component.onCompleted: { console.warn('careful'); null.open() }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/Probe.qml")));
        // Creating the object runs onCompleted, which logs the console warning and then throws the
        // TypeError.
        const std::unique_ptr<QObject> made(component.create());
        EXPECT_TRUE(made) << qPrintable(component.errorString());
    }
    qWarning("not one of the views");
    const QStringList kept = take_qml_warnings();
    // Restores the handler that was in place before the test.
    qInstallMessageHandler(before);

    for (const char* what : {"Binding loop", "ReferenceError: missing is not defined", "careful", "TypeError"})
        EXPECT_TRUE(one_has(kept, what)) << what << " in " << qPrintable(kept.join('\n'));
    EXPECT_FALSE(one_has(kept, "not one of the views"));
    for (const QString& warning : kept)
        EXPECT_TRUE(passed_on.contains("aviso do QML: " + warning)) << qPrintable(warning);
    EXPECT_TRUE(passed_on.contains("not one of the views"));
    // Taking the warnings empties the store, so a second take returns nothing.
    EXPECT_TRUE(take_qml_warnings().empty());
}

}  // namespace
}  // namespace ombrivale::desktop
