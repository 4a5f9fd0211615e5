#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace ombrivale::desktop {

// The system's light or dark appearance, from the desktop portal's `color-scheme` setting: read
// once without blocking (a portal that hangs would otherwise hold the caller for 25 s), light when
// the read fails or takes longer than a second, then every change the portal announces.
class DarkModePortal : public QObject {
    Q_OBJECT

public:
    static constexpr const char* desktop_portal = "org.freedesktop.portal.Desktop";
    static constexpr int read_limit_ms = 1000;

    // `service` is the portal's bus name; tests stand in their own.
    DarkModePortal(QDBusConnection bus, QString service = desktop_portal, QObject* parent = nullptr);

    void start();

signals:
    // First once the read ends (false on any failure), then on every change.
    void darkChanged(bool dark);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void follow_changes();

    QDBusConnection bus_;
    QString service_;
};

}  // namespace ombrivale::desktop
