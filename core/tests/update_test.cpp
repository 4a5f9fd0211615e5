/*
 * Checks the update module from the bottom up: semantic-version order through is_older, reading
 * the version document and the cache file as text, how long a cache counts as fresh, and then
 * fetch_version, refreshed_info, min_version_block and newer_version_available against a local
 * HTTP service. The UpdateCheck fixture shares one service across the suite and resets it and the
 * log capture before each test. It points XDG_CONFIG_HOME at a temporary folder, so each test
 * starts with its own cache path. Tests script the service's answer, call the module at the fixed
 * time now, then compare the result, the service's request count, the log lines and the cache on
 * disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "support/hostile_file.h"
#include "support/log_capture.h"
#include "support/peer_process.h"
#include "support/temp_env.h"
#include "update/cache.h"
#include "update/check.h"
#include "update/semver.h"
#include "update/version_info.h"
#include "version.h"

namespace ombrivale::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::exit_within_bounds;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::StandInService;
using testing::TempDir;

// ---- Version order --------------------------------------------------------------------------------

TEST(UpdateIsOlder, OrdersSemanticVersions) {
    // One comparison: older is what is_older(a, b) must return; the cases expect false whenever
    // either side fails to parse, so false means "not known to be older" as well as "newer or
    // equal".
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        bool older;
    };
    // Worked examples: "0.7.2" against "0.7.10" expects true because the patch parts compare as
    // numbers, 2 < 10, where text order would put "1" first. 18446744073709551615 is the largest
    // 64-bit value and still parses, so its neighbour one below is older; one past it no longer
    // fits, parses as nothing, and gives false.
    const Case cases[] = {
        {"patch compared as a number", "0.7.2", "0.7.10", true},
        {"surrounding white space and one v ignored", " v0.7.2\n", "0.8.0", true},
        {"Unicode white space ignored too", "\u00A00.7.2\u3000", "\u20280.8.0", true},
        {"a capital V is not a version", "V0.7.2", "0.8.0", false},
        {"two v are not a version", "vv0.7.2", "0.8.0", false},
        {"a v after white space only", "v 0.7.2", "0.8.0", false},
        {"a pre-release orders before its release", "0.8.0-beta.1", "0.8.0", true},
        {"a release after its pre-release", "0.8.0", "0.8.0-beta.1", false},
        {"two parts are not a version", "0.7", "0.8.0", false},
        {"an unparsable newer version blocks nothing", "0.7.2", "0.8", false},
        {"equal versions", "0.7.2", "0.7.2", false},
        {"no build metadata orders before some", "0.7.2", "0.7.2+1", true},
        {"build metadata is the last tie-break", "0.7.2+build.9", "0.7.2+build.10", true},
        {"numeric build identifiers by value, leading zeros allowed", "0.7.2+010", "0.7.2+9", false},
        {"a numeric build identifier before an alphanumeric one", "0.7.2+99", "0.7.2+a", true},
        {"a build list that is a prefix orders first", "0.7.2+a", "0.7.2+a.b", true},
        {"build metadata never outweighs the version", "0.7.2+zzz", "0.7.3", true},
        {"major outweighs minor", "1.0.0", "0.99.99", false},
        {"the largest 64-bit numbers", "18446744073709551614.0.0", "18446744073709551615.0.0", true},
        {"a number beyond 64 bits", "18446744073709551616.0.0", "18446744073709551617.0.0", false},
        {"a leading zero in the core", "0.07.2", "0.8.0", false},
        {"a leading zero in a numeric pre-release identifier", "0.8.0-01", "0.8.0", false},
        {"an empty pre-release", "0.8.0-", "0.8.0", false},
        {"an empty pre-release identifier", "0.8.0-a..b", "0.8.0", false},
        {"empty build metadata", "0.7.2+", "0.8.0", false},
        {"a character outside identifiers", "0.8.0-beta_1", "0.8.0", false},
        {"a sign", "+0.7.2", "0.8.0", false},
        {"white space inside", "0.7 .2", "0.8.0", false},
        {"the empty text", "", "0.8.0", false},
        {"hyphens belong to identifiers", "0.8.0-rc-1", "0.8.0-rc-2", true},
    };
    // All cases share one test body, so the trace names the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_older(c.a, c.b), c.older);
    }
}

// Checks each adjacent pair both ways, so an order that called two neighbours mutually older, or
// neither older, fails here.
TEST(UpdateIsOlder, FollowsPreReleasePrecedence) {
    // Each orders before the next, the ladder of the semantic versioning rules.
    const char* ladder[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                            "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
    // Stops one short of the end: eight rungs give seven pairs, and ladder[i + 1] never runs past
    // the array.
    for (std::size_t i = 0; i + 1 < std::size(ladder); ++i) {
        SCOPED_TRACE(std::string(ladder[i]) + " < " + ladder[i + 1]);
        EXPECT_TRUE(is_older(ladder[i], ladder[i + 1]));
        EXPECT_FALSE(is_older(ladder[i + 1], ladder[i]));
    }
}

// ---- The version document and the cache, as text ----------------------------------------------------

PlatformInfo build(std::string version) {
    // These fixed fields must stay equal to build_json's, because tests read build_json text and
    // compare the result with a build value.
    return {std::move(version), "ab12", "c2lnbmF0dXJl", "https://downloads.example.com/o.squashfs"};
}

// Uses the wire names of the fields; reading this through read_version_info yields build(version).
json build_json(const std::string& version) {
    return {{"version", version},
            {"sha256", "ab12"},
            {"signature", "c2lnbmF0dXJl"},
            {"downloadUrl", "https://downloads.example.com/o.squashfs"}};
}

// The object form of the version document, with just its two required keys.
json document(const std::string& min_version, const json& platforms) {
    return {{"minVersion", min_version}, {"platforms", platforms}};
}

// Each case either reads into the shared expected value or fails with the exact message, position
// included. Example: the text {"platforms":{}} is 16 characters long, so the missing minVersion is
// reported at column 16, the closing brace. A repeated platform key is accepted and keeps the
// later entry, while a repeated minVersion is an error.
TEST(UpdateVersionInfo, ReadsTheDocumentByTheServicesRules) {
    const std::string entry = build_json("0.8.0").dump();
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty when it reads as {"0.7.0", {"k": build("0.8.0")}}
    };
    const Case cases[] = {
        {"the object form, unknown keys ignored",
         R"({"minVersion":"0.7.0","notes":[1,{"x":null}],"platforms":{"k":)" + entry + "}}", ""},
        {"the array form",
         R"(["0.7.0",{"k":["0.8.0","ab12","c2lnbmF0dXJl","https://downloads.example.com/o.squashfs"]}])", ""},
        {"a platform key given twice keeps the later entry",
         R"({"minVersion":"0.7.0","platforms":{"k":)" + build_json("9.9.9").dump() + R"(,"k":)" + entry + "}}", ""},
        {"minVersion missing", R"({"platforms":{}})", "missing field `minVersion` at line 1 column 16"},
        {"minVersion given twice", R"({"minVersion":"1","minVersion":"2","platforms":{}})",
         "duplicate field `minVersion` at line 1 column 30"},
        {"platforms null", R"({"minVersion":"0.7.0","platforms":null})",
         "invalid type: null, expected a map at line 1 column 38"},
        {"platforms as a list", R"({"minVersion":"0.7.0","platforms":[]})",
         "invalid type: sequence, expected a map at line 1 column 34"},
        {"a platform entry without its address",
         R"({"minVersion":"0.7.0","platforms":{"k":{"version":"1","sha256":"","signature":""}}})",
         "missing field `downloadUrl` at line 1 column 81"},
        {"a short platform array", R"({"minVersion":"0.7.0","platforms":{"k":["1","",""]}})",
         "invalid length 3, expected struct PlatformInfo with 4 elements at line 1 column 50"},
        {"a number where the version goes", R"({"minVersion":7,"platforms":{}})",
         "invalid type: integer `7`, expected a string at line 1 column 15"},
        {"not a record", R"("0.7.0")",
         "invalid type: string \"0.7.0\", expected struct VersionInfo at line 1 column 7"},
        {"a short document array", R"(["0.7.0"])",
         "invalid length 1, expected struct VersionInfo with 2 elements at line 1 column 9"},
    };
    // The one value every success case must read as.
    const VersionInfo expected{"0.7.0", {{"k", build("0.8.0")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_version_info(c.text);
        if (c.error.empty()) {
            // Asserting stops this case before *read is dereferenced on a failed read, and prints
            // the reader's error.
            ASSERT_TRUE(read) << read.error().what();
            EXPECT_EQ(*read, expected);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().what(), c.error);
        }
    }
}

// Cases pin what counts as a cache: an empty object reads as Cache{}, a missing api_url reads as
// empty text, and the array form accepts two or three elements. A time must be a whole number from
// 0 to UINT64_MAX; negative, fractional or quoted times and empty text mean no cache at all.
TEST(UpdateCache, ReadsItsFileStrictly) {
    const std::string doc = document("0.7.0", {{"k", build_json("0.8.0")}}).dump();
    struct Case {
        const char* name;
        std::string text;
        std::optional<Cache> cache;  // none when the file is no cache
    };
    const Case cases[] = {
        {"an empty object", "{}", Cache{}},
        {"a fetch that never succeeded", R"({"checked_at":5,"info":null})", Cache{5, std::nullopt, ""}},
        {"a document", R"({"checked_at":5,"info":)" + doc + R"(,"api_url":"https://a.example.com/"})",
         Cache{5, VersionInfo{"0.7.0", {{"k", build("0.8.0")}}}, "https://a.example.com/"}},
        {"the largest time", R"({"checked_at":18446744073709551615})", Cache{UINT64_MAX, std::nullopt, ""}},
        {"the array form", R"([7,null])", Cache{7, std::nullopt, ""}},
        {"the array form with the address", R"([7,null,"https://a.example.com/"])",
         Cache{7, std::nullopt, "https://a.example.com/"}},
        {"an address of another type", R"({"checked_at":5,"api_url":null})", std::nullopt},
        {"a negative time", R"({"checked_at":-1})", std::nullopt},
        {"a fractional time", R"({"checked_at":1.5})", std::nullopt},
        {"a time as text", R"({"checked_at":"5"})", std::nullopt},
        {"a document without platforms", R"({"checked_at":5,"info":{"minVersion":"1.0.0"}})", std::nullopt},
        {"not JSON", "{\"checked_at\":5", std::nullopt},
        {"a write caught halfway", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_cache(c.text);
        // Presence is compared first, so a wrongly rejected file prints the reader's error and a
        // wrongly accepted one never reaches the dereference below.
        ASSERT_EQ(read.has_value(), c.cache.has_value()) << (read ? "" : read.error().what());
        if (read) {
            EXPECT_EQ(*read, *c.cache);
        }
    }
}

// The text is compared whole, so the key order checked_at, info, api_url and the lack of spaces
// are part of the contract; a null document is written as null.
TEST(UpdateCache, WritesCompactJsonInItsKeyOrder) {
    EXPECT_EQ(cache_json(Cache{12, std::nullopt, "https://a.example.com/"}),
              R"({"checked_at":12,"info":null,"api_url":"https://a.example.com/"})");
    // The minimum keeps its leading v: cache_json writes versions exactly as received.
    const Cache full{12, VersionInfo{"v0.8.0", {{"k", build("0.8.1")}}}, "https://a.example.com/"};
    EXPECT_EQ(cache_json(full),
              R"({"checked_at":12,"info":{"minVersion":"v0.8.0","platforms":{"k":{"version":"0.8.1","sha256":"ab12",)"
              R"("signature":"c2lnbmF0dXJl","downloadUrl":"https://downloads.example.com/o.squashfs"}}},)"
              R"("api_url":"https://a.example.com/"})");
    // Writing then reading must give back an equal cache.
    EXPECT_EQ(read_cache(cache_json(full)), full);
}

// Fresh means checked_at lies at most 14400 seconds (4 × 3600) before now: now - 14400 is still
// fresh, now - 14401 is not. A time ahead of now counts as fresh, a missing time never does, and 0
// against 0 shows that a zero time is not treated as absent.
TEST(UpdateCache, TrustsAnAttemptForFourHours) {
    const std::uint64_t now = 1'700'000'000;
    struct Case {
        const char* name;
        std::optional<std::uint64_t> checked_at;
        std::uint64_t now;
        bool fresh;
    };
    const Case cases[] = {
        {"just checked", now, now, true},
        {"exactly four hours ago", now - 14400, now, true},
        {"one second more", now - 14401, now, false},
        {"in the future", now + 100000, now, true},
        {"never checked", std::nullopt, now, false},
        {"a clock at the epoch", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only checked_at is varied; the document and address stay empty since freshness is judged
        // on time alone.
        EXPECT_EQ(is_fresh(Cache{c.checked_at, std::nullopt, ""}, c.now), c.fresh);
    }
}

// ---- Against the stand-in service -------------------------------------------------------------------

// The time every check below runs at, whatever the machine's clock says.
constexpr std::uint64_t now_seconds = 1'700'000'000;
// Built from now_seconds so that a cache written at this time stores exactly now_seconds, which
// tests compare.
const TimePoint now{std::chrono::seconds(now_seconds)};

class UpdateCheck : public ::testing::Test {
protected:
    // One service serves the whole suite and lives from the first test to the last; SetUp resets
    // it so requests and scripts never carry over.
    static void SetUpTestSuite() { service_ = new StandInService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    // Tests assert exact request counts and exact log lines, so both are cleared before each test.
    void SetUp() override {
        service_->reset();
        LogCapture::instance().clear();
    }

    // The suffix lets a test vary how the API base ends; value() assumes Config::make accepts the
    // address.
    static Config config(const std::string& suffix = "") {
        return Config::make(service_->base_url() + suffix, "https://idp.example.com/realms/r").value();
    }
    // A cache file's content as this service's check writes it.
    static json cache_of(std::optional<std::int64_t> checked_at, const json& info,
                         const std::string& api_url = config().api_url.href()) {
        // Defaults to this service's address as the config spells it, so a cache built here counts
        // as written by this service; a missing checked_at gives a cache that was never checked.
        json cache = {{"info", info}, {"api_url", api_url}};
        if (checked_at) cache["checked_at"] = *checked_at;
        return cache;
    }
    // A null document makes the service have none, which the "no document" case relies on.
    static void offer(const json& version_document) { service_->set_fixture({{"version", version_document}}); }
    static std::size_t request_count() { return service_->requests().size(); }

    // Lies under the folder that config_env_ names, so each test's cache is fresh and private.
    fs::path cache_file() const { return home_.path() / "config" / "ombrivale" / "update-check.json"; }
    void write_cache(const std::string& text) const {
        fs::create_directories(cache_file().parent_path());
        // Writes raw text, so tests can plant files that are not JSON or not a valid cache.
        std::ofstream(cache_file()) << text;
    }
    // Parsing throws if the module left text that is not JSON.
    json cache_on_disk() const { return json::parse(read_file(cache_file())); }
    static std::vector<std::string> log_lines() { return LogCapture::instance().lines(); }

    static StandInService* service_;
    TempDir home_;
    // Members start in declaration order, so home_ already exists when this initializer reads its
    // path.
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
};

StandInService* UpdateCheck::service_ = nullptr;

// Whatever the trailing slashes on the base, each fetch sends exactly one GET to
// /api/desktop/version, and with no authorization header.
TEST_F(UpdateCheck, FetchesTheDocumentWithoutCredentials) {
    offer(document("0.7.0", {{std::string(platform_key), build_json("0.8.0")}}));
    for (const std::string suffix : {"", "/", "///"}) {
        SCOPED_TRACE("API base written with \"" + suffix + "\"");
        // Resetting per suffix makes requests() hold only this iteration's fetch, so the count of
        // one is exact.
        service_->reset();
        offer(document("0.7.0", {{std::string(platform_key), build_json("0.8.0")}}));
        const auto info = fetch_version(config(suffix));
        ASSERT_TRUE(info) << info.error().what();
        EXPECT_EQ(*info, (VersionInfo{"0.7.0", {{std::string(platform_key), build("0.8.0")}}}));
        const auto requests = service_->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, "/api/desktop/version");
        // Looked up in lower case, the form the service records header names in.
        EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
    }
}

// Non-success statuses, redirects included, are reported with code and reason phrase and the path;
// a code with no known phrase, such as 599, shows "<unknown status code>". Body faults come from
// the JSON reader, prefixed "json: ".
TEST_F(UpdateCheck, ReportsStatusesAndBadDocuments) {
    struct Case {
        const char* name;
        json script;
        std::string error;
    };
    const Case cases[] = {
        {"a server error", {{"status", 503}}, "a api respondeu 503 Service Unavailable em /api/desktop/version"},
        {"a redirect is not followed",
         {{"status", 302}, {"headers", {{"Location", "/elsewhere"}}}},
         "a api respondeu 302 Found em /api/desktop/version"},
        {"a status without a phrase",
         {{"status", 599}},
         "a api respondeu 599 <unknown status code> em /api/desktop/version"},
        {"a document without platforms",
         {{"json", {{"minVersion", "1.0.0"}}}},
         "json: missing field `platforms` at line 1 column 22"},
        {"not JSON", {{"body", "<html>"}}, "json: expected value at line 1 column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json script = c.script;
        // Each script is tied to the version path so the service answers that request with it.
        script["path"] = "/api/desktop/version";
        service_->script(script);
        const auto info = fetch_version(config());
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().what(), c.error);
    }
}

// The limit is passed in, so the same path is walked with a short one: a test that waited the real
// four seconds would be slow on every run and no surer. Only the far bound is checked: the default
// limit would end the wait twenty times later.
TEST_F(UpdateCheck, GivesUpOnASilentServiceAtItsTimeLimit) {
    // Pins the default at four seconds: if fetch_version ignored the 200 ms it was given, the
    // eight-second header delay would hold it at least four seconds and the bound below would
    // fail.
    static_assert(default_fetch_time_limit == std::chrono::seconds(4));
    service_->script({{"path", "/api/desktop/version"}, {"headDelayMs", 8000}});
    const auto start = std::chrono::steady_clock::now();
    const auto info = fetch_version(config(), std::chrono::milliseconds(200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, default_fetch_time_limit);
    ASSERT_FALSE(info);
    // Only part of the message is matched, and it must name the 200 ms actually passed.
    EXPECT_NE(info.error().what().find("tempo esgotado: o pedido não terminou em 200 ms"), std::string::npos)
        << info.error().what();
}

// The first call asks once and stores checked_at = now_seconds, the document and this service's
// address. The second offer of 9.0.0 goes unseen because the cache is fresh, so the answer stays
// 0.7.0, no second request is made and nothing is logged.
TEST_F(UpdateCheck, AsksOnceThenAnswersFromTheCacheForFourHours) {
    offer(document("0.7.0", json::object()));
    EXPECT_EQ(refreshed_info(config(), now), (VersionInfo{"0.7.0", {}}));
    EXPECT_EQ(request_count(), 1u);
    const json written = cache_on_disk();
    EXPECT_EQ(written["checked_at"].get<std::uint64_t>(), now_seconds);
    EXPECT_EQ(written["info"], document("0.7.0", json::object()));
    EXPECT_EQ(written["api_url"], config().api_url.href());

    // A check the user asks for within four hours is answered from the cache too.
    offer(document("9.0.0", json::object()));
    EXPECT_EQ(refreshed_info(config(), now), (VersionInfo{"0.7.0", {}}));
    EXPECT_EQ(min_version_block(config(), program_version, now), std::nullopt);
    EXPECT_EQ(request_count(), 1u);
    EXPECT_EQ(log_lines(), std::vector<std::string>{});
}

// age is seconds before now: 3600 lies within the 14400-second window, 18000 (five hours) lies
// outside it, and -100000 puts checked_at in the future, which still counts as fresh. A fresh
// cache whose info is null is a recorded failure and answers nothing without asking.
TEST_F(UpdateCheck, UsesAFreshCacheAndRefreshesAStaleOne) {
    const VersionInfo cached{"0.1.0", {}};
    const VersionInfo served{"0.7.0", {}};
    struct Case {
        const char* name;
        std::optional<std::int64_t> age;  // none: no checked_at at all
        std::optional<VersionInfo> info;
        bool asks;
    };
    const Case cases[] = {
        {"an hour old", 3600, cached, false},
        {"a fresh failure: nothing, and no request", 3600, std::nullopt, false},
        {"from the future", -100000, cached, false},
        {"five hours old", 18000, cached, true},
        {"never checked", std::nullopt, cached, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->reset();
        offer(document("0.7.0", json::object()));
        const json cache =
            cache_of(c.age ? std::optional(static_cast<std::int64_t>(now_seconds) - *c.age) : std::nullopt,
                     c.info ? json::parse(version_info_json(*c.info).dump()) : json());
        write_cache(cache.dump());

        EXPECT_EQ(refreshed_info(config(), now), c.asks ? served : c.info);
        EXPECT_EQ(request_count(), c.asks ? 1u : 0u);
        if (!c.asks) {
            // The parsed file must equal what was planted, so a fresh cache is neither rewritten
            // nor re-stamped.
            EXPECT_EQ(cache_on_disk(), cache) << "a fresh cache was rewritten";
        }
    }
}

// A minimum fetched from one service (say with --api-url) must not block work against another.
TEST_F(UpdateCheck, AFreshAnswerOfAnotherServiceIsNoCache) {
    // A fresh cache whose address differs from this config's, or is empty, is treated as absent:
    // the service is asked, its lower minimum of 0.7.0 applies, and the cached 9.0.0 never blocks.
    struct Case {
        const char* name;
        std::string api_url;
    };
    const Case cases[] = {
        {"another service", "https://other.example.com/"},
        {"a file written before the address was kept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->reset();
        offer(document("0.7.0", json::object()));
        write_cache(cache_of(now_seconds, document("9.0.0", json::object()), c.api_url).dump());
        EXPECT_EQ(min_version_block(config(), program_version, now), std::nullopt);
        EXPECT_EQ(request_count(), 1u);
        // The written time is read back from the file itself, so only the document and this
        // service's address are compared.
        EXPECT_EQ(cache_on_disk(),
                  cache_of(cache_on_disk()["checked_at"].get<std::int64_t>(), document("0.7.0", json::object())));
    }
}

// A FIFO or a device where the cache belongs is no cache: the check goes on at once, asks the
// service and puts a regular file in its place.
TEST_F(UpdateCheck, ACacheThatIsNoRegularFileIsNoCacheAndIsReplaced) {
    // Each hostile entry puts a special file at the cache path. The check runs in a child process
    // so that an open that blocks stalls only the child, and the child must exit with code 0 after
    // getting 0.7.0.
    for (const auto& c : testing::non_regular_files) {
        SCOPED_TRACE(c.name);
        service_->reset();
        offer(document("0.7.0", json::object()));
        fs::create_directories(cache_file().parent_path());
        // Clears whatever the previous iteration left, so put can place its file at the path.
        fs::remove(cache_file());
        ASSERT_TRUE(c.put(cache_file()));
        EXPECT_EXIT(exit_within_bounds([&] {
                        return refreshed_info(config(), now) == VersionInfo{"0.7.0", {}};
                    }),
                    ::testing::ExitedWithCode(0), "");
        if (HasFailure()) return;  // the parent would block where the child did
        // Counted in the parent: the child's request reached the shared service and is recorded
        // there.
        EXPECT_EQ(request_count(), 1u);
        // symlink_status looks at the path itself, so a link to a regular file would not pass.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache_file())));
        EXPECT_EQ(cache_on_disk()["info"], document("0.7.0", json::object()));
    }
}

// Unparsable text, a negative time, a document without platforms and a repeated key are each
// dropped without a log line, answered from the service and replaced by a file that read_cache
// accepts.
TEST_F(UpdateCheck, IgnoresAnInvalidCacheAndRewritesIt) {
    const char* invalid[] = {
        "not json",
        R"({"checked_at":-5,"info":null})",
        R"({"checked_at":1,"info":{"minVersion":"1.0.0"}})",
        R"({"checked_at":1,"checked_at":2})",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        service_->reset();
        write_cache(text);
        EXPECT_TRUE(refreshed_info(config(), now));
        EXPECT_EQ(request_count(), 1u);
        EXPECT_TRUE(read_cache(read_file(cache_file()))) << read_file(cache_file());
    }
    EXPECT_EQ(log_lines(), std::vector<std::string>{});
}

// The planted cache is 20000 seconds old, beyond the 14400-second window, and the service fails
// with 500. The old document is still returned and a warning logged, and the cache is re-stamped
// at now_seconds with the old document kept. Within four hours no request follows, so a running
// 0.7.2 is blocked by the kept v0.8.0 minimum.
TEST_F(UpdateCheck, KeepsThePreviousDocumentWhenAFetchFails) {
    const json old_document = document("v0.8.0", json::object());
    write_cache(cache_of(now_seconds - 20000, old_document).dump());
    service_->script({{"path", "/api/desktop/version"}, {"status", 500}});

    EXPECT_EQ(refreshed_info(config(), now), (VersionInfo{"v0.8.0", {}}));
    EXPECT_EQ(log_lines(), std::vector<std::string>{"WARN ombrivale_core::update: consulta de versão falhou: a api "
                                                    "respondeu 500 Internal Server Error em /api/desktop/version"});
    const json written = cache_on_disk();
    EXPECT_EQ(written["checked_at"].get<std::uint64_t>(), now_seconds);
    EXPECT_EQ(written["info"], old_document);

    // The failure is trusted like an answer: no request for four hours, and the old minimum holds.
    EXPECT_EQ(min_version_block(config(), "0.7.2", now), "v0.8.0");
    EXPECT_EQ(request_count(), 1u);
}

TEST_F(UpdateCheck, AnswersEvenWhenTheCacheCannotBeWritten) {
    // Writing fails on every call, so each of the two calls below asks the service and logs one
    // warning: two requests and two lines.
    fs::create_directories(cache_file());  // a folder where the file goes: readable as nothing, never replaced
    offer(document("0.7.0", json::object()));
    EXPECT_EQ(refreshed_info(config(), now), (VersionInfo{"0.7.0", {}}));
    EXPECT_EQ(min_version_block(config(), "0.7.2", now), std::nullopt);
    EXPECT_EQ(request_count(), 2u) << "without a cache every question asks the service";
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    // Only the prefix is checked; the rest carries the error text.
    EXPECT_TRUE(lines[0].starts_with("WARN ombrivale_core::update: cache de versão não gravado: ")) << lines[0];
}

// A minimum blocks only when the running version is older than it: a pre-release of 0.7.2 or an
// unparsable "0.8" never blocks, and a missing document blocks nothing. The cases need
// program_version to lie at or above 0.7.2 and below 0.8.0.
TEST_F(UpdateCheck, BlocksARunningVersionBelowTheMinimum) {
    struct Case {
        const char* name;
        json version_document;  // null: the service has none
        std::optional<std::string> block;
    };
    const Case cases[] = {
        {"a higher minimum, returned with its v", document("v0.8.0", json::object()), "v0.8.0"},
        {"the running version itself", document("0.7.2", json::object()), std::nullopt},
        {"a pre-release of the running version", document("0.7.2-rc.1", json::object()), std::nullopt},
        {"an unparsable minimum", document("0.8", json::object()), std::nullopt},
        {"no document", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the cache makes each case ask the service; a fresh cache from the last case
        // would answer instead.
        fs::remove(cache_file());
        offer(c.version_document);
        EXPECT_EQ(min_version_block(config(), program_version, now), c.block);
    }
}

// Only the entry whose key exactly matches platform_key counts, letter case included, and its
// version is returned exactly as received, trailing space and v included. When the key appears
// twice the later entry alone counts, and minVersion plays no part in whether a newer build is
// offered.
TEST_F(UpdateCheck, OffersANewerBuildForThisPlatformOnly) {
    const std::string key(platform_key);
    std::string upper = key;
    // Casting to unsigned char keeps toupper defined for bytes above 127.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> newer;
    };
    const Case cases[] = {
        {"a newer build, returned as received", document("0.1.0", {{key, build_json("v0.9.0 ")}}).dump(), "v0.9.0 "},
        {"the same build", document("0.1.0", {{key, build_json("0.7.2")}}).dump(), std::nullopt},
        {"only other platforms offer one",
         document("0.1.0", {{"macos-universal", build_json("0.9.0")}, {"windows-x64", build_json("0.9.0")}}).dump(),
         std::nullopt},
        {"a key that differs in letter case", document("0.1.0", {{upper, build_json("0.9.0")}}).dump(), std::nullopt},
        {"the platform twice: the second entry counts",
         R"({"minVersion":"0.1.0","platforms":{")" + key + R"(":)" + build_json("0.9.0").dump() + R"(,")" + key +
             R"(":)" + build_json("0.7.0").dump() + "}}",
         std::nullopt},
        {"the platform twice, the newer second",
         R"({"minVersion":"0.1.0","platforms":{")" + key + R"(":)" + build_json("0.7.0").dump() + R"(,")" + key +
             R"(":)" + build_json("0.9.0").dump() + "}}",
         "0.9.0"},
        {"a minimum above the running version plays no part", document("9.0.0", {{key, build_json("0.7.2")}}).dump(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(cache_file());
        // Sent as raw body text, since a json value would fold the duplicate keys these cases
        // need.
        service_->script({{"path", "/api/desktop/version"}, {"body", c.body}});
        EXPECT_EQ(newer_version_available(config(), program_version, now), c.newer);
    }
}

}  // namespace
}  // namespace ombrivale::update
