#pragma once

#include <string_view>

// Which of the messages Qt logs are the views' own warnings: every test run and the self-test fail
// on them.
namespace ombrivale::desktop {

// What a QML or JavaScript warning is passed on with, in front of its text, so that the output of a
// run tells the views' faults from the rest; the scripts that read the application's output look
// for it.
inline constexpr std::string_view qml_warning_mark = "aviso do QML: ";

// One message as Qt hands it to a message handler.
struct LoggedMessage {
    // A warning, critical or fatal message; not a debug or information line.
    bool warning = false;
    std::string_view category;
    // Where Qt says it came from: a QML document's address, a C++ file, or empty.
    std::string_view file;
    std::string_view text;
};

// A warning from a QML document (its location, or a text that begins with one) or in the `qml` or
// `js` category: a ReferenceError or TypeError, a binding loop, a property QML could not assign,
// console.warn and console.error.
bool is_qml_warning(const LoggedMessage& message);

}  // namespace ombrivale::desktop
