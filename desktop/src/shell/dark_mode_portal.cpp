#include "shell/dark_mode_portal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ombrivale::desktop {

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString color_scheme = QStringLiteral("color-scheme");

// 1 asks for dark; 0 (no preference), 2 (light) and anything unreadable are light. Portals wrap
// the value in one variant more than the method's signature says, some in none.
bool prefers_dark(QVariant value) {
    while (value.typeId() == qMetaTypeId<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
    bool number = false;
    const uint scheme = value.toUInt(&number);
    return number && scheme == 1;
}

}  // namespace

DarkModePortal::DarkModePortal(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {}

void DarkModePortal::start() {
    if (!bus_.isConnected()) {
        emit darkChanged(false);
        return;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(service_, path, settings, QStringLiteral("Read"));
    read << appearance << color_scheme;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, read_limit_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        emit darkChanged(!reply.isError() && prefers_dark(QVariant::fromValue(reply.value())));
        follow_changes();
    });
}

void DarkModePortal::follow_changes() {
    bus_.connect(service_, path, settings, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void DarkModePortal::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == appearance && key == color_scheme) emit darkChanged(prefers_dark(value.variant()));
}

}  // namespace ombrivale::desktop
