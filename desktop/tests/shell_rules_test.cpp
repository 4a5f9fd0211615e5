/*
 * Table tests for the pure rules behind start-up and the self-test. is_smoke and launch_link read
 * the command line, and smoke_exit turns a snapshot into the self-test's ending, or into no ending
 * yet. with_qml_warnings folds recorded view warnings into that ending. Each case runs under
 * SCOPED_TRACE, so a failure names it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "presenters/smoke.h"
#include "rules/launch_args.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;

TEST(LaunchArgs, SmokeAnywhereAndTheFirstLinkAfterTheProgram) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool smoke;
        std::optional<std::string> link;
    };
    // args[0] is the program path: it still counts for --smoke, but it is never taken as the link,
    // and an empty vector yields neither. --smoke matches only exactly, the scheme is
    // case-sensitive, other schemes are skipped, and the first matching argument wins even when it
    // names no access.
    const Case cases[] = {
        {"nothing", {"ombrivale-app"}, false, std::nullopt},
        {"smoke", {"ombrivale-app", "--smoke"}, true, std::nullopt},
        {"smoke as the program path", {"--smoke"}, true, std::nullopt},
        {"smoke only when exact", {"ombrivale-app", "--smoke=1", "--SMOKE"}, false, std::nullopt},
        {"first of two links",
         {"ombrivale-app", "ombrivale://connect/acme/a", "ombrivale://connect/acme/b"},
         false,
         "ombrivale://connect/acme/a"},
        {"another scheme is skipped", {"ombrivale-app", "https://x", "ombrivale://x"}, false, "ombrivale://x"},
        {"scheme is case-sensitive", {"ombrivale-app", "OMBRIVALE://connect/acme/a"}, false, std::nullopt},
        {"a link that names no access still goes to the engine",
         {"ombrivale-app", "ombrivale://nope"},
         false,
         "ombrivale://nope"},
        {"the program path is never the link", {"ombrivale://connect/acme/a"}, false, std::nullopt},
        {"empty command line", {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_smoke(c.args), c.smoke);
        EXPECT_EQ(launch_link(c.args), c.link);
    }
}

TEST(Smoke, TheStatusDecidesHowTheSelfTestEnds) {
    // Counts add across sections, empty ones included: 2 + 0 + 5 = 7, hence "ready 7".
    const auto three_sections =
        ready({section("favorites", "Favoritos", {item("a"), item("b")}), section("category:1", "Vazia", {}),
               section("others", "Outros", {item("c"), item("d"), item("e"), item("f"), item("g")})});
    struct Case {
        const char* name;
        interface::Snapshot snapshot;
        std::optional<SmokeExit> exit;
    };
    // std::nullopt means the self-test keeps waiting, so loading and loggingIn decide nothing. The
    // third SmokeExit field is true in just the two ready cases here, and the status is 0 only
    // there.
    const Case cases[] = {
        {"loading waits", with_status(interface::Status::loading{}), std::nullopt},
        {"a browser login waits", with_status(interface::Status::loggingIn{.url = "https://idp/auth"}), std::nullopt},
        {"no login", with_status(interface::Status::loggedOut{}), SmokeExit{"smoke: sem login", 1, false}},
        {"an error", with_status(interface::Status::error{.message = "falhou"}),
         SmokeExit{"smoke: erro: falhou", 1, false}},
        {"ready counts every section", three_sections, SmokeExit{"ready 7", 0, true}},
        {"ready and empty", ready({}), SmokeExit{"ready 0", 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smoke_exit(c.snapshot), c.exit);
    }
}

TEST(Smoke, AWarningOfTheViewsFailsTheSelfTest) {
    struct Case {
        const char* name;
        SmokeExit outcome;
        std::vector<std::string> warnings;
        SmokeExit exit;
    };
    // Each warning gets its own prefixed line, in the order given, above the original line. Any
    // warning turns the status to 1 and the third field to false. With no warnings the outcome
    // comes back unchanged, and a failing outcome stays at status 1 with the warning put above it.
    const Case cases[] = {
        {"no warning", {"ready 7", 0, true}, {}, {"ready 7", 0, true}},
        {"a ready catalog, each warning named before the count",
         {"ready 7", 0, true},
         {"qrc:/A.qml:1: ReferenceError: x is not defined", "qrc:/B.qml:2: TypeError: y"},
         {"smoke: aviso do QML: qrc:/A.qml:1: ReferenceError: x is not defined\n"
          "smoke: aviso do QML: qrc:/B.qml:2: TypeError: y\nready 7",
          1, false}},
        {"no login", {"smoke: sem login", 1, false}, {"w"}, {"smoke: aviso do QML: w\nsmoke: sem login", 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_qml_warnings(c.outcome, c.warnings), c.exit);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
