/*
 * Checks is_qml_warning against a table of logged messages, each paired with the answer expected
 * of it. The table expects true for warnings whose text opens with a QML document's location and a
 * line, for code the engine reports as <Unknown File>, and for warnings in the js or qml
 * categories, with or without a file. It expects false for messages that are not warnings, for
 * warnings from C++ sources or platform categories, and for texts that name a document only
 * further on, without a line, or with nothing after the colon.
 */
#include <gtest/gtest.h>

#include "rules/qml_warning.h"

namespace ombrivale::desktop {
namespace {

TEST(QmlWarning, TheViewsWarningsAndNothingElse) {
    // One row of the table: a label for failure output, the message as logged, and whether it
    // should count as a QML warning.
    struct Case {
        const char* name;
        LoggedMessage message;
        bool qml;
    };
    const Case cases[] = {
        {"a ReferenceError, where the engine says",
         {.warning = true,
          .category = "default",
          .file = "qrc:/Ombrivale/Skeleton.qml",
          .text = "qrc:/Ombrivale/Skeleton.qml:17:9: ReferenceError: CatalogLayout is not defined"},
         true},
        {"a binding loop in Qt's own controls",
         {.warning = true,
          .category = "default",
          .file = "qrc:/qt-project.org/imports/QtQuick/Controls/Fusion/Button.qml",
          .text = "qrc:/qt-project.org/imports/QtQuick/Controls/Fusion/Button.qml:12:5: QML Button: Binding loop "
                  "detected for property \"implicitWidth\""},
         true},
        {"a TypeError without a file, from a document on disk",
         {.warning = true,
          .category = "default",
          .text = "file:///opt/views/Main.qml:40: TypeError: Property 'open' of object null is not a function"},
         true},
        {"an assignment QML could not make, as an error",
         {.warning = true, .text = "qrc:/A.qml:3:5: Unable to assign [undefined] to QString"},
         true},
        {"code the engine has no document for",
         {.warning = true, .text = "<Unknown File>: TypeError: x is undefined"},
         true},
        {"console.warn", {.warning = true, .category = "js", .text = "no rows"}, true},
        {"console.error, in the older category", {.warning = true, .category = "qml", .text = "no rows"}, true},
        {"console.log is no warning",
         {.warning = false, .category = "js", .file = "qrc:/A.qml", .text = "rows: 3"},
         false},
        {"a warning of Qt's C++ side",
         {.warning = true, .category = "default", .file = "qquickwindow.cpp", .text = "QQuickWindow: grab failed"},
         false},
        {"a platform's warning",
         {.warning = true, .category = "qt.qpa.xcb", .text = "QXcbConnection: XCB error"},
         false},
        {"a message that names a document further on",
         {.warning = true, .text = "a janela não carregou: qrc:/Ombrivale/PreferencesWindow.qml:3:1: erro"},
         false},
        {"a document's name without a line", {.warning = true, .text = "Main.qml: loaded"}, false},
        {"a document's name at the very end", {.warning = true, .text = "qrc:/Main.qml:"}, false},
        {"an empty message", {.warning = true}, false},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's name; EXPECT_EQ lets the loop go on, so one run
        // reports every case that disagrees.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_qml_warning(c.message), c.qml);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
