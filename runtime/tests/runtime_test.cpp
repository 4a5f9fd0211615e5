// The runtime thread over a fake world: start-up from the state file, one snapshot per message with
// shell events first, shutdown, the session (resume, browser login, logout), the update check and
// its ticker, and the state-file writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "error/login_required.h"
#include "i18n/i18n.h"
#include "linking/shared_library.h"
#include "local_state/state_file.h"
#include "runtime_fixture.h"
#include "support/log_capture.h"
#include "support/result_text.h"

namespace ombrivale::runtime::fakes {
namespace {

using interface::ShellEvent;
using interface::Snapshot;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Creates the parent folders first so a file can go under a fresh temporary home; the stream is a
// temporary, so the text is flushed and closed when the statement ends.
void write_text(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// These predicates over the status variant serve both as wait conditions and as plain checks on
// snapshots already received.
const auto loading = [](const Snapshot& s) { return is<interface::Status::loading>(s.status); };
const auto logged_out = [](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); };

TEST_F(RuntimeTest, StartsLoadingThenShowsTheCatalogWithItsIcons) {
    start();
    const Snapshot ready = wait_ready();

    // The very first delivery must be a snapshot in the loading state, before any shell event or
    // the ready catalog.
    const auto first = journal_->deliveries().front();
    ASSERT_TRUE(std::holds_alternative<Snapshot>(first));
    EXPECT_TRUE(loading(std::get<Snapshot>(first)));
    EXPECT_EQ(ready.user.name, "Ana Souza");
    ASSERT_TRUE(ready.currentWorkspace);
    EXPECT_EQ(ready.currentWorkspace->alias, "acme");
    const auto desk = shown_item(ready, "desk");
    ASSERT_TRUE(desk && desk->icon);
    EXPECT_EQ(*desk->icon->data, "png:<svg desk>");
    EXPECT_EQ(desk->icon->mime, "image/png");
    // The shell item is shown without an icon, which matches only desk and erp being fetched
    // below.
    EXPECT_FALSE(shown_item(ready, "shell")->icon);
    // The user first, then the catalog of the first workspace, then one icon per icon address.
    const auto calls = world_->api->calls();
    // Exactly four calls: context, catalog and two icon fetches; the icons may come in either
    // order, hence UnorderedElementsAre.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (ApiCall{"context", "token-1", {}}));
    EXPECT_EQ(calls[1], (ApiCall{"catalog", "token-1", {"acme"}}));
    EXPECT_THAT(world_->api->calls_of("icon"),
                ::testing::UnorderedElementsAre(ApiCall{"icon", "token-1", {"acme", "desk"}},
                                                ApiCall{"icon", "token-1", {"acme", "erp"}}));
    // One start gives exactly one resume request to the fake world.
    EXPECT_EQ(world_->resumes(), 1);
}

TEST_F(RuntimeTest, SeedsItselfFromTheStateFile) {
    struct Case {
        const char* name;
        const char* file;
        const char* workspace;  // whose catalog is shown
        local_state::Preferences preferences;
    };
    // These match, field by field, the preferences written in the first case's JSON.
    local_state::Preferences chosen{local_state::Theme::Dark,
                                    i18n::Language::En,
                                    true,
                                    local_state::View::List,
                                    {"favorites"}};
    const Case cases[] = {
        {"a saved choice",
         R"({"workspace":"labs","preferences":{"theme":"dark","language":"en","retina_default":true,)"
         R"("view":"list","collapsed_sections":["favorites"]},"recent_workspaces":["labs","acme"]})",
         "labs", chosen},
        {"a damaged file", "{not json", "acme", {}},
        {"no file", nullptr, "acme", {}},
    };
    // Each row ends with reset, so a file written in one row is removed before the next; the
    // no-file row depends on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) write_text(state_file(), c.file);
        start();
        // A predicate that accepts anything yields the first delivered snapshot, which must still
        // be loading yet already carry the seeded preferences.
        const Snapshot first = wait_for([](const Snapshot&) { return true; });
        EXPECT_TRUE(loading(first));
        EXPECT_EQ(first.preferences, c.preferences);
        // The language is En only when the saved preference says so; otherwise it is Pt, as the
        // fixture's LANGUAGE of pt_BR gives.
        EXPECT_EQ(first.language,
                  c.preferences.language == i18n::Language::En ? i18n::Language::En : i18n::Language::Pt);
        // Requiring sections as well as ready status makes the check below read the workspace
        // whose catalog was actually loaded.
        const Snapshot shown = wait_for([&](const Snapshot& s) { return is_ready(s) && !s.sections.empty(); });
        // A damaged or missing file falls back to the first workspace, acme; the saved choice
        // shows labs.
        EXPECT_EQ(shown.currentWorkspace->alias, c.workspace);
        reset();
    }
}

// The link waits while the engine loads; with no login to resume it is why the user must sign in.
TEST_F(RuntimeTest, ALaunchLinkWaitsForTheResume) {
    // Resume fails with login required, so there is no token and the link cannot be followed.
    world_->set_resume([] { return Result<std::string>(fail(LoginRequired::not_logged_in())); });
    start(deep_link::Link{"acme", "erp"});
    const Snapshot out = wait_for(logged_out);
    EXPECT_EQ(out.notice, i18n::t(i18n::Language::Pt, "notices.loginForLink"));
    // With no token, not a single API call may have been made.
    EXPECT_THAT(world_->api->calls(), IsEmpty());
}

TEST_F(RuntimeTest, ShellEventsComeJustBeforeTheSnapshotOfTheirMessage) {
    // No minimum and a newer build 0.9.0: an optional update, staged in the background.
    world_->set_versions(std::nullopt, "0.9.0");
    start();
    // The newer build is staged on its own; once it is, the update button quits.
    wait_for([](const Snapshot& s) { return is_ready(s) && s.updateNotice && s.updateNotice->downloaded; });

    std::size_t from = mark();
    dispatch(state::Action::WorkspaceSwitchOpened{});
    // The delivery right after the focus event, searched from the mark on, must be this message's
    // snapshot, with the workspace query empty.
    const auto after_focus = journal_->after(ShellEvent::focusWorkspaceSearch, from);
    ASSERT_TRUE(after_focus && std::holds_alternative<Snapshot>(*after_focus));
    EXPECT_EQ(std::get<Snapshot>(*after_focus).workspaceQuery, "");

    from = mark();
    dispatch(state::Action::UpdatePressed{});
    // Likewise, the quit event must be followed directly by a snapshot of the update press.
    const auto after_quit = journal_->after(ShellEvent::quit, from);
    ASSERT_TRUE(after_quit && std::holds_alternative<Snapshot>(*after_quit));
}

TEST_F(RuntimeTest, TicksAndIgnoredMessagesStillGiveOneSnapshot) {
    world_->set_versions(std::nullopt, "0.8.0");
    start();
    // Everything started so far has answered once the build is staged and the icons are shown.
    wait_for([](const Snapshot& s) { return icons_shown(s) == 2 && s.updateNotice && s.updateNotice->downloaded; });
    // No worker may start now, so only these three messages give snapshots.
    world_->refuse_threads(true);
    // Counted only after threads are refused, so every snapshot from here on comes from the three
    // messages below.
    const std::size_t before = journal_->snapshots().size();
    send(Msg::Tick{});
    // A login nobody waits for is dropped, token and all.
    send(Msg::LoginResult{.result = std::string("token-late"), .session = 0});
    dispatch(state::Action::SearchChanged{.query = "marker"});
    // The tests expect messages to be handled in the order sent, so waiting for the search
    // snapshot means the tick and the late login were handled too.
    wait_for([](const Snapshot& s) { return s.search == "marker"; });
    const auto snapshots = journal_->snapshots();
    // Three messages, three snapshots: the tick and the dropped login change nothing and equal the
    // snapshot before them, while the third differs only by its search text.
    ASSERT_EQ(snapshots.size(), before + 3);
    EXPECT_EQ(snapshots[before], snapshots[before - 1]);
    EXPECT_EQ(snapshots[before + 1], snapshots[before - 1]);
    world_->refuse_threads(false);
    dispatch(state::Action::SearchChanged{.query = ""});
    dispatch(state::Action::RefreshPressed{});
    // Once workers are allowed again, the refresh fetches both icons again: 2 at start plus 2 now
    // gives 4 icon calls, all still with token-1, so the late token was never used.
    ASSERT_TRUE(world_->api->wait_calls("icon", 4));
    EXPECT_THAT(world_->api->calls(), ::testing::Each(::testing::Field(&ApiCall::token, "token-1")));
}

TEST_F(RuntimeTest, ShutdownFinishesWhatWasQueuedThenReleasesTheObserver) {
    start();
    wait_ready();
    dispatch(state::Action::SearchChanged{.query = "a"});
    dispatch(state::Action::SearchChanged{.query = "b"});
    // Shutdown is queued behind a and b, and c is sent after it: a and b must still be applied, c
    // never.
    send(Msg::Shutdown{});
    dispatch(state::Action::SearchChanged{.query = "c"});
    EXPECT_TRUE(journal_->wait_released());
    const auto snapshots = journal_->snapshots();
    EXPECT_EQ(snapshots.back().search, "b");
    EXPECT_TRUE(std::ranges::none_of(snapshots, [](const Snapshot& s) { return s.search == "c"; }));
    // Cleared by hand so TearDown's stop_runtime returns at once instead of sending a second
    // shutdown.
    sender_.reset();
}

TEST_F(RuntimeTest, TheTickerChecksForUpdatesEvery900Seconds) {
    start();
    wait_ready();
    // Waits until the ticker is in its first sleep before changing the versions, so the tick's
    // check, not the start-up one, sees the new minimum.
    ASSERT_TRUE(world_->wait_sleeps(1));
    world_->set_versions("1.0.0", std::nullopt);
    world_->pass_time();
    const Snapshot blocked = wait_for([](const Snapshot& s) { return s.updateNotice.has_value(); });
    // A minimum of 1.0.0 makes the notice mandatory, and the first snapshot with it shows the
    // download under way.
    EXPECT_EQ(blocked.updateNotice,
              (state::UpdateNotice{.version = "1.0.0", .mandatory = true, .downloading = true, .downloaded = false}));
    ASSERT_TRUE(world_->wait_sleeps(2));
    // The ticker sleeps 900 seconds before the tick and again after it.
    EXPECT_THAT(world_->sleeps(), ElementsAre(std::chrono::seconds(900), std::chrono::seconds(900)));
}

TEST_F(RuntimeTest, TheResumeDecidesWhatFollows) {
    struct Case {
        const char* name;
        Result<std::string> resumed;
        std::function<bool(const Snapshot&)> shows;
    };
    const Case cases[] = {
        {"a fresh token", std::string("token-1"), [](const Snapshot& s) { return is_ready(s); }},
        {"a login required under added context",
         fail(Error::of(LoginRequired::expired()).context("sessão não renovada")), logged_out},
        {"an unreachable provider", fail(Error::msg("Couldn't connect to server").context("falha ao renovar a sessão")),
         [](const Snapshot& s) {
             // Here only the outermost context becomes the message, not the underlying connection
             // error.
             const auto* error = std::get_if<interface::Status::error>(&s.status.value);
             return error && error->message == "falha ao renovar a sessão";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures c by reference; this is valid because reset stops the runtime before the loop
        // moves to the next case.
        world_->set_resume([&] { return c.resumed; });
        start();
        wait_for(c.shows);
        reset();
    }
}

// A library that cannot be opened does not mend on retry: the error names it (the whole chain, not
// only the outermost context) for the window to show, and the log keeps it.
Error missing_library() {
    // The context wraps the library error, so the shown text puts the context first, then the
    // library text, joined by ": ".
    return Error::of(linking::LibraryUnavailable("não foi possível carregar libsecret-1.so.0: arquivo ausente"))
        .context("falha no chaveiro do sistema");
}
// libraryMissing is set, unlike the plain error status of an unreachable provider.
const interface::Status missing_library_status = interface::Status::error {
    .message = "falha no chaveiro do sistema: não foi possível carregar libsecret-1.so.0: arquivo ausente",
    .libraryMissing = true
};
const std::string missing_library_log_line =
    "ERROR ombrivale_catalog_ffi::runtime: falha no chaveiro do sistema: não foi possível carregar "
    "libsecret-1.so.0: arquivo ausente";

TEST_F(RuntimeTest, AResumeWithoutItsLibraryNamesItAndLogsIt) {
    // LogCapture is a single shared instance, so it is cleared before this test's lines are
    // checked.
    testing::LogCapture::instance().clear();
    world_->set_resume([] { return Result<std::string>(fail(missing_library())); });
    start();
    wait_for([](const Snapshot& s) { return s.status == missing_library_status; });
    EXPECT_THAT(testing::LogCapture::instance().lines(), Contains(missing_library_log_line));
}

class SignedOutTest : public RuntimeTest {
protected:
    // Every test here begins with a runtime that already shows logged out after a failed resume.
    void SetUp() override {
        world_->set_resume([] { return Result<std::string>(fail(LoginRequired::not_logged_in())); });
        start();
        wait_for(logged_out);
    }
    // The first snapshot at or after `from` whose status is no longer `before`: a late start-up
    // answer may still bring snapshots that change nothing.
    Snapshot next_status(std::size_t from, const interface::Status& before) const {
        // before is captured by reference; this is valid because wait_for finishes before the
        // function returns.
        return wait_for([&](const Snapshot& s) { return s.status != before; }, from);
    }
};

TEST_F(SignedOutTest, ABrowserLoginShowsItsAddressInTheSameStepAndSignsIn) {
    // Marked before the press so only snapshots caused by it are considered.
    const std::size_t from = mark();
    dispatch(state::Action::LoginPressed{});
    // Never a step that shows the login without its address.
    EXPECT_EQ(next_status(from, interface::Status::loggedOut{}).status,
              (interface::Status::loggingIn{.url = "https://idp.test/auth/0"}));

    // token-2 is registered with the fake API before login 0 completes with it, so the catalog can
    // load.
    world_->api->accept_tokens({"token-2"});
    world_->complete_login(0, std::string("token-2"));
    wait_ready();
    // Every call uses token-2; since the resume failed, no other token ever existed.
    EXPECT_THAT(world_->api->calls(), ::testing::Each(::testing::Field(&ApiCall::token, "token-2")));
}

TEST_F(SignedOutTest, ALoginThatCannotStartFailsInTheSameStep) {
    // The browser login refuses to start; its message becomes the error status and no login counts
    // as started.
    world_->refuse_login_start("Address already in use");
    const std::size_t from = mark();
    dispatch(state::Action::LoginPressed{});
    EXPECT_EQ(next_status(from, interface::Status::loggedOut{}).status,
              (interface::Status::error{.message = "Address already in use"}));
    EXPECT_EQ(world_->logins_started(), 0u);
}

TEST_F(SignedOutTest, ALoginWithoutItsLibraryNamesItAndLogsIt) {
    testing::LogCapture::instance().clear();
    dispatch(state::Action::LoginPressed{});
    wait_for([](const Snapshot& s) { return is<interface::Status::loggingIn>(s.status); });
    // Login 0 ends with the missing-library error, which must surface exactly as it does on
    // resume.
    world_->complete_login(0, fail(missing_library()));
    wait_for([](const Snapshot& s) { return s.status == missing_library_status; });
    EXPECT_THAT(testing::LogCapture::instance().lines(), Contains(missing_library_log_line));
}

// A login given up stops waiting for the browser; what it would still say is never applied.
TEST_F(SignedOutTest, ALoginGivenUpStopsWaitingAndItsAnswerIsDropped) {
    dispatch(state::Action::LoginPressed{});
    wait_for([](const Snapshot& s) {
        return s.status == interface::Status(interface::Status::loggingIn{.url = "https://idp.test/auth/0"});
    });
    // A second press while login 0 is pending starts login 1 with a new address and cancels login
    // 0.
    dispatch(state::Action::LoginPressed{});
    wait_for([](const Snapshot& s) {
        return s.status == interface::Status(interface::Status::loggingIn{.url = "https://idp.test/auth/1"});
    });
    EXPECT_TRUE(world_->login_cancelled(0));
    EXPECT_FALSE(world_->login_cancelled(1));

    const std::size_t from = mark();
    dispatch(state::Action::CancelLogin{});
    EXPECT_TRUE(logged_out(next_status(from, interface::Status::loggingIn{.url = "https://idp.test/auth/1"})));
    EXPECT_TRUE(world_->login_cancelled(1));
    // The cancelled login still answers; the search change then gives a fresh snapshot that must
    // still be logged out.
    world_->complete_login(1, std::string("token-late"));
    dispatch(state::Action::SearchChanged{.query = "after"});
    EXPECT_TRUE(logged_out(wait_for([](const Snapshot& s) { return s.search == "after"; })));
    EXPECT_THAT(world_->api->calls(), IsEmpty());
}

TEST_F(RuntimeTest, ALogoutForgetsTheTokenAndSaysWhyItFailed) {
    testing::LogCapture::instance().clear();
    start();
    wait_ready();
    const std::string why = "o login foi apagado deste computador, mas não deu para encerrar a sessão no servidor";
    // The logout fails on the server, yet the session ends locally and the failure text becomes
    // the notice.
    world_->set_logout(fail(why));
    dispatch(state::Action::LogoutPressed{});
    EXPECT_EQ(wait_for(logged_out).notice, why);

    // Without a token an API effect answers at once with its failure; nothing is left waiting. The
    // logout moved the session on to 1.
    dispatch(state::Action::LoginFinished{.session = 1, .error = std::nullopt});
    const Snapshot failed = wait_for([](const Snapshot& s) { return is<interface::Status::error>(s.status); });
    EXPECT_EQ(failed.status, (interface::Status::error{.message = LoginRequired::not_logged_in().message()}));
    // Still the four calls from start-up: after the logout, no request reached the API.
    EXPECT_EQ(world_->api->calls().size(), 4u);
    EXPECT_THAT(testing::LogCapture::instance().lines(),
                Contains("WARN ombrivale_catalog_ffi::runtime: chamada à api sem sessão"));
}

TEST_F(RuntimeTest, WritesThePreferencesAndTheCurrentWorkspace) {
    start();
    wait_ready();
    dispatch(state::Action::ThemeSelected{.theme = local_state::Theme::Dark});
    dispatch(state::Action::WorkspaceSelected{.alias = "labs"});
    wait_for(
        [](const Snapshot& s) { return is_ready(s) && s.currentWorkspace && s.currentWorkspace->alias == "labs"; });
    // Reads the state file back from disk; recent workspaces list the newest first, labs before
    // acme.
    const auto saved = local_state::local_state();
    ASSERT_TRUE(saved) << testing::failure_of(saved);
    EXPECT_EQ(saved->preferences.theme, local_state::Theme::Dark);
    EXPECT_EQ(saved->workspace, "labs");
    EXPECT_THAT(saved->recent_workspaces, ElementsAre("labs", "acme"));
}

TEST_F(RuntimeTest, AStateFileThatCannotBeWrittenIsLoggedAndTheChangeKept) {
    testing::LogCapture::instance().clear();
    // A regular file where the configuration folder should be: no data directory at all.
    write_text(home_.path() / "config", "");
    start();
    wait_ready();
    dispatch(state::Action::ThemeSelected{.theme = local_state::Theme::Dark});
    dispatch(state::Action::WorkspaceSelected{.alias = "labs"});
    // The change is applied to the snapshot even though neither write reached the disk.
    const Snapshot labs =
        wait_for([](const Snapshot& s) { return is_ready(s) && s.currentWorkspace->alias == "labs"; });
    EXPECT_EQ(labs.preferences.theme, local_state::Theme::Dark);
    const auto lines = testing::LogCapture::instance().lines();
    // Each of the two writes fails on its own and logs a warning with its own prefix.
    const auto warned = [&](std::string_view start) {
        return std::ranges::any_of(lines, [&](const std::string& line) {
            return line.starts_with("WARN ombrivale_catalog_ffi::runtime: " + std::string(start));
        });
    };
    // Only the prefixes are compared; the rest of each line holds the path that could not be
    // created.
    EXPECT_TRUE(warned("preferências não gravadas: não foi possível criar "));
    EXPECT_TRUE(warned("workspace atual não gravado: não foi possível criar "));
}

TEST_F(RuntimeTest, AnUpdateCheckAtStartOffersANewerBuildAndStagesIt) {
    struct Case {
        const char* name;
        std::optional<std::string> minimum;
        std::optional<std::string> newer;
        std::optional<state::UpdateNotice> first;
    };
    // With a minimum, the notice names the minimum 1.0.0 rather than the newer 1.2.0 and is
    // mandatory; without one it offers 0.8.0 as optional.
    const Case cases[] = {
        {"a required minimum", "1.0.0", "1.2.0",
         state::UpdateNotice{.version = "1.0.0", .mandatory = true, .downloading = true, .downloaded = false}},
        {"only a newer build", std::nullopt, "0.8.0",
         state::UpdateNotice{.version = "0.8.0", .mandatory = false, .downloading = true, .downloaded = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_->set_versions(c.minimum, c.newer);
        start();
        EXPECT_EQ(wait_for([](const Snapshot& s) { return s.updateNotice.has_value(); }).updateNotice, c.first);
        // Once staged, the notice is the first one with downloading cleared and downloaded set.
        auto staged = *c.first;
        staged.downloading = false;
        staged.downloaded = true;
        wait_for([&](const Snapshot& s) { return s.updateNotice == staged; });
        // Each row gets a new world through reset, so exactly one staging per row.
        EXPECT_EQ(world_->stagings(), 1);
        reset();
    }
}

TEST_F(RuntimeTest, AFailedStagingIsAWarning) {
    world_->set_versions(std::nullopt, "0.8.0");
    // Staging fails with a context; the warning carries only the outermost context, and the notice
    // is left with both download flags false.
    world_->set_staging(fail(Error::msg("a assinatura não confere").context("atualização recusada")));
    start();
    const Snapshot warned = wait_for([](const Snapshot& s) { return s.warning.has_value(); });
    EXPECT_EQ(warned.warning,
              i18n::t_with(i18n::Language::Pt, "warnings.updateFailed", {{"message", "atualização recusada"}}));
    EXPECT_EQ(warned.updateNotice,
              (state::UpdateNotice{.version = "0.8.0", .mandatory = false, .downloading = false, .downloaded = false}));
}

}  // namespace
}  // namespace ombrivale::runtime::fakes
