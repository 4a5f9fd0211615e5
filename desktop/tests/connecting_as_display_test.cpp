#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "presenters/connecting_as_display.h"

namespace ombrivale::desktop {
namespace {

using Timer = ConnectingAsDisplay::Timer;
using interface::ConnectingAs;

const ConnectingAs a_as_ana{.accessId = "A", .identity = "ana"};
const ConnectingAs a_as_corp{.accessId = "A", .identity = "CORP\\ana"};
const ConnectingAs b_as_bia{.accessId = "B", .identity = "bia"};

// One step: a snapshot with a record (or none), or the timer firing with the latest snapshot's.
struct Step {
    enum class Kind { Snapshot, Fire } kind;
    std::optional<ConnectingAs> record;
    Timer timer = Timer::Keep;
    std::optional<ConnectingAs> shown;
};

Step snapshot(std::optional<ConnectingAs> record, Timer timer, std::optional<ConnectingAs> shown) {
    return {Step::Kind::Snapshot, std::move(record), timer, std::move(shown)};
}
Step fire(std::optional<ConnectingAs> latest, std::optional<ConnectingAs> shown) {
    return {Step::Kind::Fire, std::move(latest), Timer::Keep, std::move(shown)};
}

TEST(ConnectingAsDisplay, ShowsARecordOnlyOnceItHasLastedTheDelay) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a record cleared before the delay never shows",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), snapshot(std::nullopt, Timer::Cancel, std::nullopt)}},
        {"a record that stays shows when the timer fires",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), fire(a_as_ana, a_as_ana),
          snapshot(std::nullopt, Timer::Cancel, std::nullopt)}},
        {"the same access again keeps the first scheduled time",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), snapshot(a_as_ana, Timer::Keep, std::nullopt),
          fire(a_as_ana, a_as_ana)}},
        {"a new identity for the shown access shows at once",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), fire(a_as_ana, a_as_ana),
          snapshot(a_as_corp, Timer::Keep, a_as_corp)}},
        {"another access keeps the first sheet until its own display fires",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), fire(a_as_ana, a_as_ana),
          snapshot(b_as_bia, Timer::Restart, a_as_ana), fire(b_as_bia, b_as_bia)}},
        {"after firing, the pending access stays known and does not reschedule",
         {snapshot(a_as_ana, Timer::Restart, std::nullopt), fire(std::nullopt, std::nullopt),
          snapshot(a_as_ana, Timer::Keep, std::nullopt)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectingAsDisplay display;
        for (std::size_t at = 0; at < c.steps.size(); ++at) {
            SCOPED_TRACE(at);
            const Step& step = c.steps[at];
            if (step.kind == Step::Kind::Snapshot)
                EXPECT_EQ(display.on_snapshot(step.record), step.timer);
            else
                display.on_timer(step.record);
            EXPECT_EQ(display.shown(), step.shown);
        }
    }
}

}  // namespace
}  // namespace ombrivale::desktop
