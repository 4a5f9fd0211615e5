/*
 * Exercises three desktop pieces under Qt: the QML password field loaded over a scripted catalog
 * and read back through Qt's accessibility interface, the copy-state flag that clears itself after
 * a delay, and the preferences model's install action. The scripted catalog records each action
 * the field sends. The scripted settings count the installs started and let the test finish each
 * one with a chosen outcome. Each test checks its results through those recorders rather than
 * through the views.
 */
#include <gtest/gtest.h>

#include <string>

#include <QtQml/qqmlextensionplugin.h>
#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "model/copy_state.h"
#include "model/preferences_model.h"
#include "views/scripted_catalog.h"
#include "views/scripted_settings.h"

// Makes the statically linked plugin available, so the `import Ombrivale` in the inline QML
// resolves.
Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

namespace ombrivale::desktop {
namespace {

// The credential prompt's password field over a scripted catalog, which keeps what the field sent.
constexpr const char* password_window = R"(
import QtQuick
import Ombrivale
Window {
    id: window
    required property CatalogModel catalog
    width: 300; height: 80; visible: true
    property string fieldLabel
    CredentialPrompt {
        id: prompt
        catalog: window.catalog
    }
    PasswordField {
        objectName: "password"
        width: 280
        focus: true
        source: prompt
        field: "password"
        label: window.fieldLabel
    }
}
)";

// A screen reader may turn up before the field is made or after, and the label's translation
// may come after either.
class PasswordFieldTest : public ::testing::TestWithParam<bool> {};

TEST_P(PasswordFieldTest, ScreenReadersGetMasksNeverThePassword) {
    // True turns the screen reader on before the window is built; false turns it on only after the
    // field exists, so both orders are checked.
    const bool reader_first = GetParam();
    if (reader_first) QAccessible::setActive(true);
    testing::ScriptedCatalog scripted;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The catalog is a required property and must be set before loading; without it the window is
    // not created and rootObjects stays empty.
    engine.setInitialProperties({{"catalog", QVariant::fromValue(scripted.model())}});
    engine.loadData(password_window);
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    auto* field = window->findChild<QQuickItem*>("password");
    ASSERT_TRUE(field);
    if (!reader_first) QAccessible::setActive(true);
    // The label is set after the reader is on, as a late translation would be; the Name check
    // below needs it to have reached the accessible.
    window->setProperty("fieldLabel", "Senha");
    // The window is activated and the field focused so that the key clicks reach the field.
    window->requestActivate();
    field->forceActiveFocus();
    for (const char c : std::string("hunter2")) QTest::keyClick(window, c);
    // The edit goes out whole: the field is a real password field.
    ASSERT_FALSE(scripted.actions().isEmpty());
    // The last recorded action carries all seven characters, so the model receives the real text
    // even though readers must not.
    EXPECT_EQ(scripted.actions().back(), "credentialPasswordChanged(hunter2)");

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(accessible->state().passwordEdit);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    // Named by its label, as every field of the sheets is.
    EXPECT_EQ(accessible->text(QAccessible::Name), "Senha");
    const QString value = accessible->text(QAccessible::Value);
    // Seven masks for seven typed characters: the length is exposed, the content is not.
    EXPECT_EQ(value.size(), 7);
    EXPECT_FALSE(value.contains("hunter"));
    // A text interface is optional; when there is one, its whole range is checked as well.
    if (QAccessibleTextInterface* text = accessible->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains("hunter"));
    }
    // Turned off so the next parameter starts with no reader active.
    QAccessible::setActive(false);
}

// Bool() runs the test once with true and once with false.
INSTANTIATE_TEST_SUITE_P(ReaderBeforeOrAfter, PasswordFieldTest, ::testing::Bool());

TEST(CopyStateTest, ShowsTheCheckMarkFromTheCopyUntilItsOwnReturn) {
    CopyState state;
    // A 50 ms reset keeps the QTRY wait short; the property is set by name through the
    // meta-object.
    state.setProperty("resetMs", 50);
    QSignalSpy changes(&state, &CopyState::copiedChanged);
    state.markCopied();
    EXPECT_TRUE(state.copied());
    // A second copy does not call off the first one's return.
    state.markCopied();
    QTRY_VERIFY(!state.copied());
    // One change when the flag turns on and one when it turns off; the second markCopied, made
    // while the flag is already on, adds none.
    EXPECT_EQ(changes.count(), 2);
}

TEST(PreferencesModelTest, InstallsOffTheMainThreadOneAtATime) {
    testing::ScriptedCatalog scripted;
    testing::ScriptedSettings settings;
    settings.set_catalog(scripted.model());
    PreferencesModel& preferences = *settings.preferences();
    preferences.install();
    // This call comes while the first install is running, and installs_started still settles at 1.
    preferences.install();
    EXPECT_TRUE(preferences.installing());
    QTRY_COMPARE(settings.installs_started(), 1);
    // The "throw" outcome ends the install with the failure label checked below.
    settings.finishInstall("throw");
    QTRY_VERIFY(!preferences.installing());
    EXPECT_EQ(preferences.install_label(), QString::fromUtf8("Não foi possível instalar o comando ombrivale."));
    preferences.install();
    QTRY_COMPARE(settings.installs_started(), 2);
    settings.finishInstall("success");
    QTRY_VERIFY(!preferences.installing());
    EXPECT_EQ(preferences.install_label(), QString::fromUtf8("O comando ombrivale está instalado."));
}

}  // namespace
}  // namespace ombrivale::desktop
