#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "shell/single_instance.h"

namespace ombrivale::desktop {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        folder_ = home_.path() + "/run";
        ASSERT_TRUE(QDir().mkdir(folder_));
        ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }

    QTemporaryDir home_;
    QString folder_;
};

// A later start runs on another thread here, as it would in another process: it blocks until the
// primary, served by this thread's event loop, has taken its link.
std::future<bool> forward_later(const QString& folder, std::optional<std::string> link) {
    return std::async(std::launch::async, [folder, link] { return SingleInstance::forward(folder, link); });
}

// Its outcome, while this thread's event loop keeps serving the primary.
bool outcome(std::future<bool>& forwarded) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return forwarded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        10000));
    return forwarded.get();
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsLinkToTheFirst) {
    SingleInstance first(folder_);
    ASSERT_TRUE(first.become_primary());
    QSignalSpy links(&first, &SingleInstance::linkReceived);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    auto with_link = forward_later(folder_, "ombrivale://connect/acme/c-42");
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 1; }, 10000));
    EXPECT_TRUE(outcome(with_link));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.front().at(0).toString(), "ombrivale://connect/acme/c-42");

    // Without a link, or with something that is no link of ours, it only asks for the window.
    auto without = forward_later(folder_, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 2; }, 10000));
    auto other = forward_later(folder_, "https://example.com/\nombrivale://x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.size() == 3; }, 10000));
    EXPECT_TRUE(outcome(without));
    EXPECT_TRUE(outcome(other));
    EXPECT_EQ(links.size(), 1);
}

TEST_F(SingleInstanceTest, SimultaneousStartsGiveOnePrimary) {
    constexpr int starts = 8;
    std::atomic<int> primaries = 0;
    std::latch go(1);
    // Every start keeps what it got until all have tried.
    std::latch tried(starts);
    std::vector<std::thread> threads;
    for (int at = 0; at < starts; ++at) {
        threads.emplace_back([&] {
            go.wait();
            SingleInstance start(folder_);
            if (start.become_primary()) ++primaries;
            tried.arrive_and_wait();
        });
    }
    go.count_down();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(primaries.load(), 1);
}

// Once released (on the way out, before an update install starts the new version), the next start
// is the primary.
TEST_F(SingleInstanceTest, AReleasedPlaceGoesToTheNextStart) {
    SingleInstance first(folder_);
    ASSERT_TRUE(first.become_primary());
    SingleInstance second(folder_);
    EXPECT_FALSE(second.become_primary());
    first.release();
    EXPECT_TRUE(second.become_primary());
}

TEST_F(SingleInstanceTest, NoPrimaryAnswering) {
    EXPECT_FALSE(SingleInstance::forward(folder_, "ombrivale://connect/acme/a", std::chrono::milliseconds(200)));
}

TEST_F(SingleInstanceTest, OnlyAPrivateFolderOfTheUsersOwnIsUsed) {
    const QByteArray runtime = QFile::encodeName(home_.path() + "/xdg");
    ASSERT_TRUE(QDir().mkdir(home_.path() + "/xdg"));
    qputenv("XDG_RUNTIME_DIR", runtime);
    const auto folder = SingleInstance::private_folder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, home_.path() + "/xdg/ombrivale");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);

    // Opened up, or a link to a folder elsewhere: refused.
    ::chmod(QFile::encodeName(*folder).constData(), 0755);
    EXPECT_FALSE(SingleInstance::private_folder().has_value());
    ASSERT_TRUE(QDir().rmdir(*folder));
    ASSERT_EQ(::symlink(QFile::encodeName(folder_).constData(), QFile::encodeName(*folder).constData()), 0);
    EXPECT_FALSE(SingleInstance::private_folder().has_value());
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace ombrivale::desktop
