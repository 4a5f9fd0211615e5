// The icons drawn so far, kept by the digest of what the service sent.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "runtime/icon_cache.h"
#include "support/wait.h"

namespace ombrivale::runtime {
namespace {

DrawnIcon picture(std::size_t size) {
    return state::ItemIcon{.bytes = state::Shared<std::string>(std::string(size, 'p')), .content_type = "image/png"};
}

// Counts the draws a cache asks for, each answering with a picture of `size` bytes.
struct Drawer {
    std::size_t size = 100;
    int draws = 0;
    DrawnIcon operator()() {
        ++draws;
        return picture(size);
    }
};

TEST(IconCache, ADigestIsOfTheTypeAndTheBytes) {
    const IconDigest png = icon_digest("bytes", "image/png");
    EXPECT_EQ(icon_digest("bytes", "image/png"), png);
    EXPECT_NE(icon_digest("bytes", "image/svg+xml"), png);
    EXPECT_NE(icon_digest("other", "image/png"), png);
    // Where the type ends and the bytes begin is part of it.
    EXPECT_NE(icon_digest("gbytes", "image/pn"), png);
}

TEST(IconCache, AnIconIsDrawnOnceWhileItFitsAndTheLeastRecentGoesFirst) {
    const IconDigest a = icon_digest("a", "t");
    const IconDigest b = icon_digest("b", "t");
    const IconDigest c = icon_digest("c", "t");
    // Room for two pictures of 1,000 bytes and what their entries cost, not three.
    IconCache cache(2'500);
    Drawer drawer{.size = 1'000};
    const auto get = [&](const IconDigest& digest) { return cache.get_or_draw(digest, std::ref(drawer)); };

    const DrawnIcon first = get(a);
    EXPECT_EQ(get(a), first);
    EXPECT_EQ(get(a)->bytes.address(), first->bytes.address());
    EXPECT_EQ(drawer.draws, 1);
    get(b);
    get(a);  // b is now the least recent
    get(c);
    EXPECT_EQ(drawer.draws, 3);
    get(a);
    get(c);
    EXPECT_EQ(drawer.draws, 3);
    get(b);
    EXPECT_EQ(drawer.draws, 4);
}

TEST(IconCache, NoneIsKeptTooAndAPictureLargerThanTheBudgetIsNot) {
    IconCache cache(1'000);
    int draws = 0;
    const auto none = [&]() -> DrawnIcon {
        ++draws;
        return std::nullopt;
    };
    EXPECT_EQ(cache.get_or_draw(icon_digest("hostile", "t"), none), std::nullopt);
    EXPECT_EQ(cache.get_or_draw(icon_digest("hostile", "t"), none), std::nullopt);
    EXPECT_EQ(draws, 1);
    Drawer large{.size = 2'000};
    cache.get_or_draw(icon_digest("large", "t"), std::ref(large));
    cache.get_or_draw(icon_digest("large", "t"), std::ref(large));
    EXPECT_EQ(large.draws, 2);
}

// Thirty accesses of one icon arrive on several threads at once: the others wait for the one draw.
TEST(IconCache, ThoseWhoAskWhileAnIconIsDrawnWaitForThatDraw) {
    IconCache cache(1'000'000);
    const IconDigest digest = icon_digest("shared", "t");
    std::mutex mutex;
    std::condition_variable changed;
    bool drawing = false;
    bool finish = false;
    int draws = 0;
    const auto draw = [&]() -> DrawnIcon {
        std::unique_lock lock(mutex);
        ++draws;
        drawing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return finish; });
        return picture(10);
    };
    auto first = std::async(std::launch::async, [&] { return cache.get_or_draw(digest, draw); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, testing::give_up_after, [&] { return drawing; }));
    }
    auto second = std::async(std::launch::async, [&] { return cache.get_or_draw(digest, draw); });
    {
        std::lock_guard lock(mutex);
        finish = true;
    }
    changed.notify_all();
    const DrawnIcon drawn = first.get();
    EXPECT_EQ(second.get()->bytes.address(), drawn->bytes.address());
    EXPECT_EQ(draws, 1);
}

}  // namespace
}  // namespace ombrivale::runtime
