/*
 * Checks that KeyboardUse decides from the last press it sees. Key and mouse presses count; a lone
 * modifier does not change the decision. Presses are sent to a bare QObject that KeyboardUse never
 * receives, so the test relies on it seeing events sent anywhere in the application.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

#include "model/keyboard_use.h"

namespace ombrivale::desktop {
namespace {

enum class Press { Letter, Tab, Alt, Shift, Control, Super, Pointer };

void press(QObject& target, Press what) {
    // Sends one synchronous key press carrying the given modifier flags.
    const auto key = [&](Qt::Key code, Qt::KeyboardModifiers held) {
        QKeyEvent event(QEvent::KeyPress, code, held);
        QCoreApplication::sendEvent(&target, &event);
    };
    switch (what) {
        case Press::Letter: key(Qt::Key_A, Qt::NoModifier); break;
        // Tab with Alt held stands for a key pressed together with a modifier.
        case Press::Tab: key(Qt::Key_Tab, Qt::AltModifier); break;
        // A lone modifier press arrives as that key with its own modifier flag set.
        case Press::Alt: key(Qt::Key_Alt, Qt::AltModifier); break;
        case Press::Shift: key(Qt::Key_Shift, Qt::ShiftModifier); break;
        case Press::Control: key(Qt::Key_Control, Qt::ControlModifier); break;
        case Press::Super: key(Qt::Key_Super_L, Qt::MetaModifier); break;
        case Press::Pointer: {
            // A left-button press at (1, 1), standing for any click.
            QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &event);
            break;
        }
    }
}

TEST(KeyboardUseTest, TheLastPressDecidesAndAModifierAloneIsNoPress) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        bool in_use;
    };
    const Case cases[] = {
        {"nothing pressed yet", {}, false},
        {"a letter", {Press::Letter}, true},
        {"a click after a letter", {Press::Letter, Press::Pointer}, false},
        {"the Alt of Alt+Tab after a click", {Press::Pointer, Press::Alt}, false},
        {"Shift, Control or Super alone after a click",
         {Press::Pointer, Press::Shift, Press::Control, Press::Super},
         false},
        {"a modifier after a letter", {Press::Letter, Press::Control}, true},
        {"a key held with a modifier", {Press::Pointer, Press::Tab}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh KeyboardUse per case, so earlier cases leave no press behind; with none seen it
        // reports not in use.
        KeyboardUse use;
        QObject target;
        for (Press what : c.presses) press(target, what);
        EXPECT_EQ(use.in_use(), c.in_use);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
