#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "identity/stored.h"
#include "platform/session_program.h"
#include "platform/sibling_exe.h"
#include "session_launch/launch.h"
#include "session_launch/opening.h"
#include "session_launch/outcome.h"
#include "support/fake_keychain.h"
#include "support/log_capture.h"
#include "support/temp_env.h"
#include "support/wait.h"

namespace ombrivale::session_launch {
namespace {

using api::ConnectionKind;
using api::CredentialRef;
using api::connection::Logon;
using testing::FakeKeychain;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::wait_until;
using Outcome = SessionOutcome;

constexpr const char* stub = OMBRIVALE_SESSION_STUB;
// The exact text `store_login` leaves in the keychain; the request is expected to embed it
// unchanged as the value of "grant".
constexpr std::string_view grant_json =
    R"({"issuer":"https://id.example.test/realms/acme","refresh_token":"rt-1","dpop_key":"a2V5","session":null})";

// A stored logon carries only a credential id, while a typed one carries username "ana", domain
// "CORP", the password and whether to keep it.
Logon stored_logon(std::string id) { return {Logon::Stored{std::move(id)}}; }
Logon typed_logon(std::string_view password, bool store) {
    return {Logon::Typed{"ana", "CORP", SecretString(password), store}};
}

// Every byte is the same, so only the size matters to the tests that use it.
std::vector<unsigned char> icon_of_size(std::size_t size) { return std::vector<unsigned char>(size, 0x5a); }

// Copies the line into a `std::string` so EXPECT_EQ compares text and prints both sides on
// failure.
std::string line_of(const Opening& opening) { return std::string(opening.line().view()); }

// Keys come in the order kind, name, icon, grant, then either credentialId or username, domain,
// password, store. With no window, kind, name and icon go away, and with no grant, grant does; a
// Desktop window is written as "rdp".
TEST(SessionRequest, HoldsOnlyTheKeysThatApplyInOrderOnOneCompactLine) {
    const auto desktop = std::optional(WindowIdentity::make(ConnectionKind::Desktop, "Área \"1\"", std::nullopt));
    const std::vector<unsigned char> small_icon{'i', 'c', 'o'};
    const auto app = std::optional(WindowIdentity::make(ConnectionKind::App, "Editor", small_icon));
    const auto terminal = std::optional(WindowIdentity::make(ConnectionKind::Terminal, "sh", std::nullopt));
    const std::optional<WindowIdentity> none;
    struct Case {
        const char* name;
        // A reference to the optionals above, so the cases must not outlive them.
        const std::optional<WindowIdentity>& window;
        std::optional<std::string_view> grant;
        Logon logon;
        std::string expected;
    };
    const Case cases[] = {
        {"stored login, stored credential, window without icon", desktop, grant_json, stored_logon("cred-1"),
         R"({"kind":"rdp","name":"Área \"1\"","grant":)" + std::string(grant_json) +
             R"(,"credentialId":"cred-1"})"
             "\n"},
        {"no stored login, typed credential, no window", none, std::nullopt, typed_logon("p\"w\\\n\x01", true),
         R"({"username":"ana","domain":"CORP","password":"p\"w\\\n\u0001","store":true})"
         "\n"},
        {"window with icon, typed credential not to be kept", app, std::nullopt, typed_logon("x", false),
         R"({"kind":"app","name":"Editor","icon":"aWNv","username":"ana","domain":"CORP","password":"x","store":false})"
         "\n"},
        {"terminal, stored login, stored credential", terminal, grant_json, stored_logon("c"),
         R"({"kind":"terminal","name":"sh","grant":)" + std::string(grant_json) +
             R"(,"credentialId":"c"})"
             "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line_of(Opening{c.window, c.grant, c.logon}), c.expected);
    }
}

TEST(SessionRequest, AnOverflowingRequestStillComesOutWhole) {
    // A password far beyond the room set aside makes the buffer move; nothing may be lost on the way.
    const std::optional<WindowIdentity> none;
    // The password alone is 50000 bytes, so the whole line must come out even after the buffer has
    // to grow.
    const Logon logon = typed_logon(std::string(50000, 'p'), false);
    EXPECT_EQ(line_of(Opening{none, std::nullopt, logon}), R"({"username":"ana","domain":"CORP","password":")" +
                                                               std::string(50000, 'p') +
                                                               R"(","store":false})"
                                                               "\n");
}

// Base64 needs 4 characters per 3 bytes, rounded up: 131072 bytes give ceil(131072/3)*4 = 43691*4
// = 174764 characters. One byte over drops the icon altogether rather than cutting it short, and
// an empty icon stays as an empty text, not as no icon.
TEST(WindowIdentity, SendsTheIconOnlyUpTo131072Bytes) {
    struct Case {
        const char* name;
        std::optional<std::size_t> icon_bytes;
        std::optional<std::size_t> base64_length;
    };
    const Case cases[] = {
        {"no icon", std::nullopt, std::nullopt},
        {"empty icon", 0, 0},
        {"largest icon sent", 131072, 174764},
        {"one byte too many", 131073, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> icon;
        std::optional<std::span<const unsigned char>> bytes;
        // `icon` owns the bytes and `bytes` is a span over them, so `icon` must stay alive until
        // `make` has read it.
        if (c.icon_bytes) bytes = icon = icon_of_size(*c.icon_bytes);
        const WindowIdentity identity = WindowIdentity::make(ConnectionKind::App, "n", bytes);
        EXPECT_EQ(identity.icon ? std::optional(identity.icon->size()) : std::nullopt, c.base64_length);
    }
}

// Two forms are accepted: an object with keys logon, message and credential, or an array [logon,
// message, [id, username, domain]]. Any line rejected for any reason reads as `Reply{}`, exactly
// as an empty line does.
TEST(SessionReply, ReadsObjectsAndArraysAndTakesAnythingElseAsTheEmptyReply) {
    const CredentialRef ana{.id = "k1", .username = "ana"};
    const CredentialRef bob{.id = "k2", .username = "bob", .domain = "CORP"};
    struct Case {
        const char* name;
        std::string_view line;
        Reply expected;
    };
    // A null credential is accepted, while a null message, a repeated key or a credential missing
    // its username turns the whole line into the empty reply.
    const Case cases[] = {
        {"status word alone", R"({"logon":"ok"})", {"ok", "", std::nullopt}},
        {"all three keys, others ignored",
         R"({"x":[1,{}],"logon":"ok","message":"m","credential":{"id":"k1","username":"ana"}})",
         {"ok", "m", ana}},
        {"null credential", R"({"logon":"ok","credential":null})", {"ok", "", std::nullopt}},
        {"array form", R"(["error","no route",["k2","bob","CORP"]])", {"error", "no route", bob}},
        {"short array form", R"(["credential_required"])", {"credential_required", "", std::nullopt}},
        {"line end and Unicode white space around",
         "\xc2\xa0\t {\"logon\":\"ok\"} \xe3\x80\x80\r\n",
         {"ok", "", std::nullopt}},
        {"null message", R"({"logon":"ok","message":null})", {}},
        {"repeated key", R"({"logon":"ok","logon":"ok"})", {}},
        {"missing status word", R"({"message":"m"})", {}},
        {"status word not a text", R"({"logon":1})", {}},
        {"malformed credential", R"({"logon":"ok","credential":{"id":"k1"}})", {}},
        {"two values on one line", R"({"logon":"ok"} {})", {}},
        {"not JSON", "garbage", {}},
        {"empty line", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_reply(c.line), c.expected);
    }
}

// log_path() creates the data directory; keep it in a throwaway folder.
class WithDataDir : public ::testing::Test {
protected:
    // Declared before `config_home_` because members are built in declaration order, and
    // `config_home_` reads `dir_.path()`.
    TempDir dir_;
    ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};

    // The text `classify` gives when a failure carries no message of its own; it names
    // `ombrivale/ombrivale.log` under `XDG_CONFIG_HOME`.
    std::string see_the_log() const {
        return "A sessão terminou sem conectar. Veja o log em " +
               (dir_.path() / "config" / "ombrivale" / "ombrivale.log").string() + ".";
    }
};

using SessionClassify = WithDataDir;

// Only the exact word "ok" opens a session, and only then is the credential kept. The message is
// dropped for "ok" and the three credential words, and any other word fails with the message, or
// with the pointer to the log when the message is empty.
TEST_F(SessionClassify, GoesByTheExactStatusWord) {
    const CredentialRef ana{.id = "k1", .username = "ana"};
    struct Case {
        const char* name;
        Reply reply;
        Outcome expected;
    };
    const Case cases[] = {
        {"ok with credential", {"ok", "dropped", ana}, {Outcome::Opened{ana}}},
        {"ok without credential", {"ok", "", std::nullopt}, {Outcome::Opened{}}},
        {"rejected", {"credential_rejected", "dropped", std::nullopt}, {Outcome::CredentialRejected{}}},
        {"not found", {"credential_not_found", "", std::nullopt}, {Outcome::CredentialNotFound{}}},
        {"required", {"credential_required", "dropped", ana}, {Outcome::CredentialRequired{}}},
        {"other word with message", {"error", "sem rota", std::nullopt}, {Outcome::Failed{"sem rota"}}},
        {"other word without message", {"error", "", std::nullopt}, {Outcome::Failed{see_the_log()}}},
        {"case matters", {"OK", "", std::nullopt}, {Outcome::Failed{see_the_log()}}},
        {"no trimming", {" ok", "", std::nullopt}, {Outcome::Failed{see_the_log()}}},
        {"empty reply", {}, {Outcome::Failed{see_the_log()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classify(c.reply), c.expected);
    }
}

// Launches of the stand-in session program, each connection with a script of its own.
class SessionLaunch : public WithDataDir {
protected:
    ScopedEnv record_{"OMBRIVALE_SESSION_STUB_RECORD", dir_.path().string()};
    FakeKeychain keychain_;
    // Dereferenced without a check; the test relies on these two URLs being accepted.
    Config config_ = *Config::make("https://api.example.test", "https://id.example.test/realms/acme");
    std::optional<WindowIdentity> window_ = WindowIdentity::make(ConnectionKind::Desktop, "Sala 3", std::nullopt);
    Logon logon_ = stored_logon("cred-1");

    // The capture is one instance shared by every test, so it is emptied to leave each test only
    // its own log lines.
    void SetUp() override { LogCapture::instance().clear(); }

    Result<LaunchedSession> launch(const std::string& connection, const std::string& script,
                                   const std::filesystem::path& exe = stub) {
        // The variable lives only for the duration of this call, and the child inherits it when it
        // is started within the call.
        ScopedEnv steps("OMBRIVALE_SESSION_STUB_SCRIPT_" + connection, script);
        return session_launch::launch(*platform::session_program_at(exe), config_,
                                      {.workspace = "acme", .connection = connection}, window_, logon_, keychain_);
    }

    // The login whose stored form is `grant_json`.
    void store_login() {
        // Issuer, refresh token, key and no session: the same four values that appear in
        // `grant_json`.
        const identity::Stored stored{"https://id.example.test/realms/acme", SecretString(std::string_view("rt-1")),
                                      SecretString(std::string_view("a2V5")), std::nullopt};
        ASSERT_TRUE(identity::save_stored(keychain_, stored));
    }

    std::filesystem::path record_path(const std::string& connection) const {
        return dir_.path() / (connection + ".json");
    }
    nlohmann::json recorded(const std::string& connection) const {
        return nlohmann::json::parse(read_file(record_path(connection)));
    }

    // A launch error becomes a `Failed` outcome so the cases can compare a single `Outcome` type.
    Outcome first_outcome(const std::string& connection, const std::string& script) {
        auto launched = launch(connection, script);
        if (!launched) return {Outcome::Failed{"launch error: " + launched.error().what()}};
        return classify(std::move(launched->first_reply));
    }
};

// Reaped children leave the process table; a zombie stays there until it is waited for.
bool reaped(pid_t pid) {
    // The /proc entry of a child goes away only once it has been waited for, so polling it until
    // it is gone shows that the launch reaped the child.
    const std::filesystem::path entry = "/proc/" + std::to_string(pid);
    return wait_until([&] { return !std::filesystem::exists(entry); });
}

TEST_F(SessionLaunch, StartsTheProgramWithItsCommandLineAndWritesItOneRequestLine) {
    store_login();
    auto launched = launch("c1", "read\nreply {\"logon\":\"ok\"}");
    ASSERT_TRUE(launched) << launched.error().what();
    EXPECT_EQ(launched->first_reply, (Reply{"ok", "", std::nullopt}));

    const nlohmann::json record = recorded("c1");
    // The API URL comes back with a trailing slash it was not given, as `Config` stores it.
    EXPECT_EQ(record["args"],
              nlohmann::json({stub, "--api-url", "https://api.example.test/", "--issuer",
                              "https://id.example.test/realms/acme", "--workspace", "acme", "--connection", "c1"}));
    EXPECT_EQ(record["request"], R"({"kind":"rdp","name":"Sala 3","grant":)" + std::string(grant_json) +
                                     R"(,"credentialId":"cred-1"})"
                                     "\n");
    // We ignore SIGPIPE; the program we start must not inherit that.
    EXPECT_EQ(record["sigpipe"], "default");
    // A successful launch writes exactly one log line.
    EXPECT_EQ(LogCapture::instance().lines(),
              std::vector<std::string>{"INFO ombrivale_core::session_launch: sessão lançada para a conexão c1"});
}

TEST_F(SessionLaunch, LooksABareNameUpThroughPath) {
    ScopedEnv path("PATH", std::filesystem::path(stub).parent_path().string());
    auto launched = launch("c1", "read\nreply {\"logon\":\"ok\"}", "ombrivale-session-stub");
    ASSERT_TRUE(launched) << launched.error().what();
    EXPECT_EQ(launched->first_reply.logon, "ok");
}

// "exits late" and "opened with credential" make the child wait before ending or answering, so the
// launch has to wait for the first line and not give up early. The null message fails because
// `read_reply` rejects it.
TEST_F(SessionLaunch, ClassifiesWhatTheProgramAnswersFirst) {
    const CredentialRef ana{.id = "k1", .username = "ana", .domain = "CORP"};
    struct Case {
        const char* name;
        std::string script;
        Outcome expected;
    };
    const Case cases[] = {
        {"exits without a word", "read", {Outcome::Failed{see_the_log()}}},
        {"exits late without a word", "read\nsleep 300", {Outcome::Failed{see_the_log()}}},
        {"garbage", "read\nreply garbage", {Outcome::Failed{see_the_log()}}},
        {"empty line", "read\nreply ", {Outcome::Failed{see_the_log()}}},
        {"error without message", "read\nreply {\"logon\":\"error\"}", {Outcome::Failed{see_the_log()}}},
        {"error with message",
         "read\nreply {\"logon\":\"error\",\"message\":\"host down\"}",
         {Outcome::Failed{"host down"}}},
        {"null message", "read\nreply {\"logon\":\"ok\",\"message\":null}", {Outcome::Failed{see_the_log()}}},
        {"opened with credential",
         "read\nsleep 100\nreply [\"ok\",\"\",[\"k1\",\"ana\",\"CORP\"]]",
         {Outcome::Opened{ana}}},
        {"credential required", "read\nreply {\"logon\":\"credential_required\"}", {Outcome::CredentialRequired{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_outcome("c1", c.script), c.expected);
    }
}

TEST_F(SessionLaunch, HandsTheLaterRepliesToTheCallerAndReapsTheChild) {
    auto launched = launch("c1", "read\nreply {\"logon\":\"ok\"}\nreply second\nsleep 50\nreply third");
    ASSERT_TRUE(launched) << launched.error().what();
    EXPECT_EQ(launched->first_reply.logon, "ok");

    // The reader's buffer may already hold lines past the first; none of them may be lost.
    std::vector<std::string> later;
    // The loop stops when `read_line` yields a false value or an empty inner value, the latter
    // taken here as the end of the child's output.
    while (auto line = launched->replies.read_line()) {
        if (!*line) break;
        later.push_back(**line);
    }
    EXPECT_EQ(later, (std::vector<std::string>{"second", "third"}));

    // The pid comes from the child's own record, and the child must be reaped once its output
    // ends.
    EXPECT_TRUE(reaped(recorded("c1")["pid"].get<pid_t>()));
}

// The errors are the standard texts for EILSEQ and EMSGSIZE: invalid UTF-8 and a first line longer
// than the reader accepts.
TEST_F(SessionLaunch, AFirstLineThatCannotBeReadIsAnErrorAndTheChildIsStillReaped) {
    struct Case {
        const char* name;
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"not UTF-8", "read\nbytes 7bff22", "Invalid or incomplete multibyte or wide character"},
        {"over-long line", "read\nlong 2000000", "Message too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto launched = launch("c1", c.script);
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error().what(), c.error);
        EXPECT_TRUE(reaped(recorded("c1")["pid"].get<pid_t>()));
    }
}

// The first case fails with the program error wrapped in the path that could not be opened. The
// second fails with the keychain's text alone, leaves no record file and writes no log line, which
// shows nothing was started.
TEST_F(SessionLaunch, StartsNothingWhenTheLoginCannotBeReadOrTheProgramCannotRun) {
    store_login();
    const auto launched = launch("c1", "read", "/no/such/program");
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().outermost(), "não foi possível abrir /no/such/program");
    EXPECT_EQ(launched.error().what(), "não foi possível abrir /no/such/program: No such file or directory");

    keychain_.refuse_with("cofre trancado");
    const auto refused = launch("c1", "read");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().what(), "cofre trancado");
    EXPECT_FALSE(std::filesystem::exists(record_path("c1")));
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_F(SessionLaunch, ParallelLaunchesDoNotHoldEachOthersPipesOpen) {
    // The first child reads its request, larger than a pipe holds, only once the second child has
    // started, so our end of its input is open while the second starts; the second lives until
    // the test ends. Had the second inherited that end, or the first its own, the first would
    // never see the end of its input, nor we the end of its output. The first launch runs on a
    // thread that owns what it uses, so a launch that never returns fails the test instead of
    // hanging it.
    const std::vector<unsigned char> icon = icon_of_size(WindowIdentity::max_icon_bytes);
    // An icon at the cap makes the request larger than a pipe holds, as the comment above
    // requires.
    window_ = WindowIdentity::make(ConnectionKind::Desktop, "big", icon);
    // "slow" waits for the record of "lasting" before it reads; "lasting" answers and then waits
    // for release.json.
    ScopedEnv slow_script("OMBRIVALE_SESSION_STUB_SCRIPT_slow", "await lasting.json\nread");
    ScopedEnv lasting_script("OMBRIVALE_SESSION_STUB_SCRIPT_lasting",
                             "read\nreply {\"logon\":\"ok\"}\nawait release.json");
    struct ReleaseAtTheEnd {
        std::filesystem::path file;
        // Creating the file on scope exit lets the "lasting" child end even when an assertion
        // returns from the test early.
        ~ReleaseAtTheEnd() { std::ofstream{file}; }
    } const release{record_path("release")};

    struct SlowLaunch {
        Config config;
        std::optional<WindowIdentity> window;
        Logon logon;
        std::promise<Result<LaunchedSession>> done;
    };
    // The thread holds its own shared copy of config, window, logon and promise, so a detached
    // thread that outlives the test still reads valid objects.
    auto slow = std::make_shared<SlowLaunch>(config_, window_, stored_logon("cred-1"));
    std::future<Result<LaunchedSession>> slow_result = slow->done.get_future();
    std::thread([slow] {
        // An empty keychain means no grant, which is why the request size below is compared
        // against an `Opening` without one.
        FakeKeychain no_login;
        slow->done.set_value(session_launch::launch(*platform::session_program_at(stub), slow->config,
                                                    {.workspace = "acme", .connection = "slow"}, slow->window,
                                                    slow->logon, no_login));
    }).detach();

    // Makes sure the slow child has started before the second launch begins.
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(record_path("slow")); }));
    auto lasting = session_launch::launch(*platform::session_program_at(stub), config_,
                                          {.workspace = "acme", .connection = "lasting"}, window_, logon_, keychain_);
    ASSERT_TRUE(lasting) << lasting.error().what();
    EXPECT_EQ(lasting->first_reply.logon, "ok");

    ASSERT_EQ(slow_result.wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "the first launch is still waiting for the end of its child's output";
    auto first = slow_result.get();
    ASSERT_TRUE(first) << first.error().what();
    // The slow script never replies, so its first reply is the empty one.
    EXPECT_EQ(first->first_reply, Reply{});
    EXPECT_EQ(recorded("slow")["request"].get<std::string>().size(),
              line_of(Opening{window_, std::nullopt, logon_}).size());
}

TEST_F(SessionLaunch, SurvivesAProgramThatExitsBeforeReadingItsRequest) {
    // A request larger than a pipe holds cannot be written before the child is gone.
    const std::vector<unsigned char> icon = icon_of_size(WindowIdentity::max_icon_bytes);
    window_ = WindowIdentity::make(ConnectionKind::App, "big", icon);
    // The script never reads, so writing the large request hits a closed pipe, and the launch must
    // still succeed and classify the silence as a failure.
    auto launched = launch("c1", "sleep 100");
    ASSERT_TRUE(launched) << launched.error().what();
    EXPECT_EQ(classify(std::move(launched->first_reply)), (Outcome{Outcome::Failed{see_the_log()}}));

    struct sigaction action {};
    // Checks that this process still ignores SIGPIPE after the failed write, so the write could
    // return an error rather than end the test program.
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
}

TEST(SiblingExe, NamesAFileBesideTheRunningExecutable) {
    const auto sibling = platform::sibling_exe("ombrivale-session");
    ASSERT_TRUE(sibling) << sibling.error().what();
    EXPECT_TRUE(sibling->is_absolute());
    EXPECT_EQ(sibling->filename(), "ombrivale-session");
    // The sibling's folder must be the same folder as the running test executable, resolved
    // through /proc/self/exe.
    EXPECT_TRUE(std::filesystem::equivalent(sibling->parent_path(),
                                            std::filesystem::canonical("/proc/self/exe").parent_path()));
}

}  // namespace
}  // namespace ombrivale::session_launch
