#pragma once

#include <QAccessible>
#include <QString>

namespace ombrivale::desktop {

// Events that Qt 6.4's AT-SPI bridge leaves out or tells amiss, told to screen readers directly.
// Each goes out on the bridge's own D-Bus connection, which Qt names "a11y", from the path the
// bridge gives the object, so that listeners take it for the object's own; without a bridge (no
// screen reader, tests offscreen) nothing is sent.

// The changes among `changed` of the states whose changes the bridge leaves out, each as it now
// is: the bridge tells those of four states only (checked, enabled, focused, active), and a
// section's heading that folds was never heard to fold.
void tell_states_the_bridge_drops(QAccessibleInterface& accessible, QAccessible::State changed);

// A new description, with its text: the bridge tells a change of description with the object in
// place of the text, which a screen reader cannot speak.
void tell_description_directly(QAccessibleInterface& accessible, const QString& description);

}  // namespace ombrivale::desktop
