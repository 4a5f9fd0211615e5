/*
 * Builds AT-SPI object events by hand and sends them as D-Bus signals on the connection named
 * "a11y", from each object's accessible path. tell_directly is the one sender. The state helper
 * and the description helper only choose the member, kind, number and value. When that connection
 * is not connected, nothing is sent.
 */
#include "model/atspi_events.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace ombrivale::desktop {

namespace {

// An event of the object's, as the bridge sends one: its kind, two numbers, a value of its own and
// the properties it changes on the way (none).
void tell_directly(QAccessibleInterface& accessible, const QString& member, const QString& kind, int number,
                   const QVariant& value) {
    // Refers to a connection by name instead of opening one; when none is registered under that
    // name, it reports not connected.
    QDBusConnection bridge(QStringLiteral("a11y"));
    if (!bridge.isConnected()) return;
    QDBusMessage event = QDBusMessage::createSignal(
        QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(&accessible)),
        QStringLiteral("org.a11y.atspi.Event.Object"), member);
    // Arguments in signal order: kind, first number, a second number fixed at 0, the value wrapped
    // as a D-Bus variant, and an empty property map.
    event << kind << number << 0 << QVariant::fromValue(QDBusVariant(value)) << QVariantMap();
    bridge.send(event);
}

void tell_state_directly(QAccessibleInterface& accessible, const QString& state, bool now) {
    // The new truth value travels as the number 1 or 0, with 0 as the variant value.
    tell_directly(accessible, QStringLiteral("StateChanged"), state, int(now), 0);
}

}  // namespace

void tell_description_directly(QAccessibleInterface& accessible, const QString& description) {
    tell_directly(accessible, QStringLiteral("PropertyChange"), QStringLiteral("accessible-description"), 0,
                  description);
}

void tell_states_the_bridge_drops(QAccessibleInterface& accessible, QAccessible::State changed) {
    const QAccessible::State now = accessible.state();
    // A change of either expanded or collapsed is reported as the one `expanded` state, with
    // whether the object is expanded now.
    if (changed.expanded || changed.collapsed)
        tell_state_directly(accessible, QStringLiteral("expanded"), now.expanded);
    if (changed.expandable) tell_state_directly(accessible, QStringLiteral("expandable"), now.expandable);
}

}  // namespace ombrivale::desktop
