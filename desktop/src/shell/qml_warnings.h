#pragma once

#include <QStringList>

// The recorder of the views' warnings (rules/qml_warning.h says which messages those are): the
// application, its self-test and the test runners of the views install it.
namespace ombrivale::desktop {

// Puts the recorder in front of the process's message handler. It keeps each QML or JavaScript
// warning and passes it on with `qml_warning_mark` in front; every other message goes on as it
// came. Installing again only puts it back in front, where a test framework that installed its
// own handler since then took its place.
void install_qml_warning_recorder();

// The QML warnings recorded since the last call, oldest first (the first hundred of them).
QStringList take_qml_warnings();

}  // namespace ombrivale::desktop
