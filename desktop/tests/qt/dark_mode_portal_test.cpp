/*
 * Tests the dark-mode watcher against a fake portal Settings object exported on a private
 * session-bus connection under a per-process service name. SetUp registers the object and the
 * name, and TearDown removes them. Each test points a DarkModePortal at that name, starts it, and
 * collects the booleans it reports through darkChanged. In these tests scheme 1 reads as dark.
 * Scheme 2, scheme 0, a value that is not a number, a missing service and a read that is never
 * answered all read as light.
 */
#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include "shell/dark_mode_portal.h"

namespace ombrivale::desktop {
namespace {

// A stand-in portal on the session bus of the test, under a name of its own: it answers the
// color-scheme read with a set value (wrapped as real portals do), or never.
class FakeSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Returned for the color-scheme key, either wrapped in an extra QDBusVariant or bare,
    // depending on the test.
    QVariant answer;
    bool hang = false;

public slots:
    // The trailing QDBusMessage lets Qt hand over the incoming call so its reply can be held back.
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message) {
        if (hang) {
            // The returned value is then dropped and no reply is ever sent, so the caller waits
            // until its own call times out.
            message.setDelayedReply(true);
            return {};
        }
        // Any other key is answered with 0.
        if (group != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QVariant(0U));
        return QDBusVariant(answer);
    }

signals:
    // Emitted by the tests to stand for a change in the portal; ExportAllSignals puts it on the
    // bus.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class DarkModePortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session bus exists only when the tests run inside a D-Bus session.
        ASSERT_TRUE(portal_bus_.isConnected()) << "the tests run inside a D-Bus session (scripts/with-keyring)";
        ASSERT_TRUE(portal_bus_.registerObject("/org/freedesktop/portal/desktop", &settings_,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        // Claims the per-process name, so calls made on the default session connection route to
        // this object.
        ASSERT_TRUE(portal_bus_.registerService(service_));
    }
    void TearDown() override {
        portal_bus_.unregisterService(service_);
        portal_bus_.unregisterObject("/org/freedesktop/portal/desktop");
        // Closes the connection by the name it was opened under.
        QDBusConnection::disconnectFromBus("fake-portal");
    }

    // The reports of a watcher started now, waited for until `count` have come.
    std::vector<bool> reports_after(DarkModePortal& portal, int count, const std::function<void()>& then = {}) {
        // The spy is created before start so the first report cannot be missed.
        QSignalSpy spy(&portal, &DarkModePortal::darkChanged);
        portal.start();
        // Waits for the initial read before `then` emits changes, so the changes cannot race the
        // read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() >= 1; }, 10000));
        if (then) then();
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.size() >= count; }, 10000));
        std::vector<bool> reports;
        for (const auto& args : spy) reports.push_back(args.at(0).toBool());
        return reports;
    }

    // The pid in the name keeps test processes that run at once apart.
    const QString service_ = QStringLiteral("org.ombrivale.test.Portal%1").arg(QCoreApplication::applicationPid());
    // A separate named connection, so the fake sits on a different connection from the watcher
    // that uses sessionBus().
    QDBusConnection portal_bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    FakeSettings settings_;
};

// Wraps the scheme in a second variant, as older portals answer.
QVariant wrapped(uint scheme) { return QVariant::fromValue(QDBusVariant(QVariant(scheme))); }

TEST_F(DarkModePortalTest, ReadsTheSchemeThenFollowsItsChanges) {
    settings_.answer = wrapped(1);
    DarkModePortal portal(QDBusConnection::sessionBus(), service_);
    const auto reports = reports_after(portal, 2, [&] {
        // Another setting changes nothing; the scheme turning light is reported.
        emit settings_.SettingChanged("org.freedesktop.appearance", "accent-color", QDBusVariant(QVariant(1U)));
        emit settings_.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(QVariant(2U)));
    });
    // True comes from the read of 1 and false from the change to 2; the accent-color change adds
    // no report.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// Newer portals answer without the extra variant.
TEST_F(DarkModePortalTest, ReadsAnUnwrappedScheme) {
    settings_.answer = QVariant(1U);
    DarkModePortal portal(QDBusConnection::sessionBus(), service_);
    EXPECT_EQ(reports_after(portal, 1), std::vector<bool>{true});
}

TEST_F(DarkModePortalTest, AnyFailureReadsLight) {
    struct Case {
        const char* name;
        QVariant answer;
        bool hang;
        QString service;
    };
    const Case cases[] = {
        {"no preference", wrapped(0), false, service_},
        {"a value that is no number", QVariant(QStringLiteral("dark")), false, service_},
        {"no portal on the bus", wrapped(1), false, "org.ombrivale.test.Nobody"},
        {"a portal that never answers", wrapped(1), true, service_},
    };
    // The fixture is registered once; only the answer, the hang flag and the target name change
    // per case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.answer = c.answer;
        settings_.hang = c.hang;
        DarkModePortal portal(QDBusConnection::sessionBus(), c.service);
        EXPECT_EQ(reports_after(portal, 1), std::vector<bool>{false});
    }
}

}  // namespace
}  // namespace ombrivale::desktop

#include "dark_mode_portal_test.moc"
