/*
 * Drives SelfTest through a ScriptedCatalog and checks how it reports its end: the line, the exit
 * status, and that the end callback runs just once. Watched owns the catalog, an Ending record and
 * the SelfTest, and its callback overwrites the record and bumps its count. ended() keeps the Qt
 * event loop running until that count is nonzero. Snapshots are pushed one at a time, and each is
 * awaited as a snapshotChanged signal, so the self-test sees every one separately.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "model/catalog_model.h"
#include "shell/qml_warnings.h"
#include "shell/self_test.h"
#include "support/snapshots.h"
#include "views/scripted_catalog.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;

// Status -1 and count 0 mean no ending yet; the count lets a test tell a single end from a
// repeated one.
struct Ending {
    std::string line;
    int status = -1;
    int count = 0;
};

// A self-test over a scripted catalog that keeps how it ended and how often.
struct Watched {
    // Members are built in declaration order (scripted, ending, test), so the model and the record
    // exist before SelfTest takes the model or the callback can write the record.
    explicit Watched(std::chrono::milliseconds time_limit)
        : test(
              *scripted.model(),
              [this](const std::string& line, int status) {
                  // Keeps the latest line and status and adds one to the count, so a second call
                  // would leave count at 2.
                  ending = {line, status, ending.count + 1};
              },
              time_limit) {}

    bool ended() {
        // Processes events for up to 5000 ms; false means the callback never ran.
        return QTest::qWaitFor([&] { return ending.count > 0; }, 5000);
    }

    ScriptedCatalog scripted;
    Ending ending;
    SelfTest test;
};

TEST(SelfTest, EndsOnceWithTheFirstDecidingSnapshot) {
    struct Case {
        const char* name;
        std::vector<interface::Snapshot> snapshots;
        std::string line;
        int status;
    };
    const Case cases[] = {
        {"a ready catalog, counted from the snapshot that decided",
         {with_status(interface::Status::loading{}), ready({section("others", std::nullopt, {item("a"), item("b")})}),
          ready({})},
         "ready 2",
         0},
        {"signed out", {with_status(interface::Status::loggedOut{}), ready({})}, "smoke: sem login", 1},
        {"failed", {with_status(interface::Status::error{.message = "x"})}, "smoke: erro: x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched watched(std::chrono::seconds(30));
        ScriptedCatalog& scripted = watched.scripted;
        // One at a time, as the engine delivers them (a batch would be drawn as its latest only).
        for (const auto& snapshot : c.snapshots) {
            QSignalSpy published(scripted.model(), &CatalogModel::snapshotChanged);
            scripted.push(snapshot);
            // Waiting for exactly one signal per push makes the model publish this snapshot before
            // the next one is pushed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return published.size() == 1; }, 5000));
        }
        ASSERT_TRUE(watched.ended());
        EXPECT_EQ(watched.ending.line, c.line);
        EXPECT_EQ(watched.ending.status, c.status);
        // In the first case the trailing ready({}) arrives after "ready 2" decided; a count of 1
        // shows that it neither ended the test again nor replaced the line.
        EXPECT_EQ(watched.ending.count, 1);
    }
}

TEST(SelfTest, ABrowserLoginWaitsUntilTheTimeIsUp) {
    // loggingIn never decides by itself, so only the 300 ms limit can end this test.
    Watched watched(std::chrono::milliseconds(300));
    watched.scripted.push(with_status(interface::Status::loggingIn{}));
    ASSERT_TRUE(watched.ended());
    EXPECT_EQ(watched.ending.line, "smoke: tempo esgotado");
    EXPECT_EQ(watched.ending.status, 1);
}

TEST(SelfTest, AWarningOfTheViewsFailsIt) {
    install_qml_warning_recorder();
    take_qml_warnings();
    Watched watched(std::chrono::seconds(30));
    QMessageLogger("qrc:/Ombrivale/Skeleton.qml", 17, nullptr)
        .warning("qrc:/Ombrivale/Skeleton.qml:17: ReferenceError: CatalogLayout is not defined");
    watched.scripted.push(ready({}));
    ASSERT_TRUE(watched.ended());
    // The recorded warning comes on its own prefixed line before the ready count, and it turns
    // status 0 into 1.
    EXPECT_EQ(watched.ending.line,
              "smoke: aviso do QML: qrc:/Ombrivale/Skeleton.qml:17: ReferenceError: CatalogLayout is not defined\n"
              "ready 0");
    EXPECT_EQ(watched.ending.status, 1);
}

}  // namespace
}  // namespace ombrivale::desktop
