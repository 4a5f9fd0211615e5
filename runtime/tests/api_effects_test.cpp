// The API effects: the one-retry wrapper, the shared resume, every effect's call and report, and
// the mends (stale results, missing workers, the icon pool).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "error/login_required.h"
#include "i18n/i18n.h"
#include "runtime/retry.h"
#include "runtime/runtime.h"
#include "runtime_fixture.h"
#include "support/shell_stand_ins.h"

namespace ombrivale::runtime::fakes {
namespace {

using interface::Snapshot;
using ::testing::ElementsAre;

const Config config = Config::make("https://api.test", "https://idp.test/realms/test").value();
const std::string expired_text = LoginRequired::expired().message();

Result<int> expired() { return fail(Error::of(LoginRequired::expired()).context("a api recusou o token")); }

TEST(CallWithRetry, ResumesOnceAndRepeatsOnceOnlyForARefusedToken) {
    struct Case {
        const char* name;
        std::vector<Result<int>> attempts;  // what the operation answers, call after call
        Result<std::string> resumed;
        state::Answer<int> result;
        std::optional<std::string> token;
        bool login_required;
        std::vector<std::string> tokens_used;
        int resumes;
    };
    const Case cases[] = {
        {"the first call succeeds", {7}, std::string("t2"), 7, std::nullopt, false, {"t1"}, 0},
        {"refused, resumed, repeated", {expired(), 8}, std::string("t2"), 8, "t2", false, {"t1", "t2"}, 1},
        {"refused again after the resume",
         {expired(), expired()},
         std::string("t2"),
         std::unexpected("a api recusou o token"),
         "t2",
         false,
         {"t1", "t2"},
         1},
        {"the resume needs a login",
         {expired()},
         fail(Error::of(LoginRequired::not_logged_in()).context("sem login")),
         std::unexpected("sem login"),
         std::nullopt,
         true,
         {"t1"},
         1},
        {"the resume cannot reach the provider",
         {expired()},
         fail(Error::msg("Couldn't connect").context("falha ao renovar a sessão")),
         std::unexpected("falha ao renovar a sessão"),
         std::nullopt,
         false,
         {"t1"},
         1},
        {"a network error is not repeated",
         {fail(Error::msg("Couldn't connect").context("GET /catalog"))},
         std::string("t2"),
         std::unexpected("GET /catalog"),
         std::nullopt,
         false,
         {"t1"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int resumes = 0;
        ResumeGate gate([&](const Config&) {
            ++resumes;
            return c.resumed;
        });
        std::vector<std::string> used;
        const auto retried = call_with_retry(config, "t1", gate, [&](const api::Client& client) {
            used.emplace_back(client.token());
            return c.attempts.at(used.size() - 1);
        });
        EXPECT_EQ(retried.result, c.result);
        EXPECT_EQ(retried.token, c.token);
        EXPECT_EQ(retried.login_required, c.login_required);
        EXPECT_EQ(used, c.tokens_used);
        EXPECT_EQ(resumes, c.resumes);
    }
}

TEST(ResumeGate, RefusalsAtTheSameTimeShareOneResumeAndLaterOnesReuseIt) {
    std::atomic<int> resumes{0};
    std::promise<void> opened;
    const std::shared_future<void> open = opened.get_future().share();
    ResumeGate gate([&](const Config&) -> Result<std::string> {
        open.wait();
        return "t" + std::to_string(1 + ++resumes);
    });
    std::vector<std::future<Result<std::string>>> waiting;
    for (int i = 0; i < 4; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return gate.resume(config, "t1"); }));
    ASSERT_TRUE(testing::wait_until([&] { return resumes.load() == 0 && waiting.size() == 4; }));
    opened.set_value();
    for (auto& answer : waiting) EXPECT_EQ(answer.get().value(), "t2");
    EXPECT_EQ(resumes, 1);
    // A worker still holding the replaced token takes the new one without resuming.
    EXPECT_EQ(gate.current("t1"), "t2");
    EXPECT_EQ(gate.resume(config, "t1").value(), "t2");
    EXPECT_EQ(resumes, 1);
    // A refusal of the new token resumes again, and the chain leads to the newest.
    EXPECT_EQ(gate.resume(config, "t2").value(), "t3");
    EXPECT_EQ(gate.current("t1"), "t3");
}

bool erp_favorite(const Snapshot& s) { return shows_favorite(s, "erp", true); }
bool erp_not_favorite(const Snapshot& s) { return shows_favorite(s, "erp", false); }

// One step of a table row: an action to dispatch, or a snapshot to wait for before going on.
using Step = std::variant<state::Action, std::function<bool(const Snapshot&)>>;

TEST_F(RuntimeTest, EachApiEffectMakesItsCallAndReportsItsAnswer) {
    const auto credentials_ready = [](const Snapshot& s) {
        return std::holds_alternative<interface::CredentialsStatus::ready>(s.credentialsStatus.value);
    };
    const auto key_saved = [](const Snapshot& s) { return s.newKeyDialog && s.newKeyDialog->result; };
    struct Case {
        const char* name;
        std::function<void(FakeApi::Handlers&)> service;
        std::vector<Step> steps;
        ApiCall call;
        std::function<bool(const Snapshot&)> answered;
    };
    const Case cases[] = {
        {"a favourite",
         {},
         {state::Action::ToggleFavorite{.id = "erp"}},
         {"favorite", "token-1", {"acme", "erp"}},
         erp_favorite},
        {"a favourite the service refuses flips back",
         [](FakeApi::Handlers& h) { h.set_favorite = [](auto&, auto&, bool) -> Result<void> { return fail("403"); }; },
         {state::Action::ToggleFavorite{.id = "erp"}, erp_favorite},
         {"favorite", "token-1", {"acme", "erp"}},
         erp_not_favorite},
        {"another workspace's catalog",
         {},
         {state::Action::WorkspaceSelected{.alias = "labs"}},
         {"catalog", "token-1", {"labs"}},
         [](const Snapshot& s) { return is_ready(s) && shown_item(s, "lab").has_value(); }},
        {"a catalog the service refuses",
         {},
         {state::Action::WorkspaceSelected{.alias = "gone"}},
         {"catalog", "token-1", {"gone"}},
         [](const Snapshot& s) {
             return s.status == interface::Status(interface::Status::error{
                                    .message = "Workspace \"gone\" não encontrado ou sem acesso."});
         }},
        {"the credentials window's list",
         {},
         {state::Action::CredentialsOpened{}},
         {"list_credentials", "token-1", {"acme"}},
         [&](const Snapshot& s) { return credentials_ready(s) && s.credentials.size() == 1; }},
        {"a workspace without stored credentials",
         [](FakeApi::Handlers& h) {
             h.list_credentials = [](auto&) -> Result<std::optional<std::vector<api::credential::StoredCredential>>> {
                 return std::nullopt;
             };
         },
         {state::Action::CredentialsOpened{}},
         {"list_credentials", "token-1", {"acme"}},
         [](const Snapshot& s) {
             return std::holds_alternative<interface::CredentialsStatus::notConfigured>(s.credentialsStatus.value);
         }},
        {"a password change",
         {},
         {state::Action::CredentialsOpened{}, credentials_ready,
          state::Action::ChangePasswordOpened{.credential_id = "cred-1"},
          state::Action::ChangePasswordChanged{.value = state::SecretText("n0va")},
          state::Action::ChangePasswordConfirmChanged{.value = state::SecretText("n0va")},
          state::Action::ChangePasswordSubmitted{},
          [](const Snapshot& s) { return s.changePasswordDialog && s.changePasswordDialog->submitting; }},
         {"change_credential_password", "token-1", {"acme", "ana", "ACME", "n0va"}},
         [](const Snapshot& s) { return !s.changePasswordDialog; }},
        {"a refused password change is a warning",
         [](FakeApi::Handlers& h) {
             h.save_credential = []() -> Result<api::credential::SavedCredential> {
                 return fail("a api recusou o pedido (422, CREDENTIAL_INVALID)");
             };
         },
         {state::Action::CredentialsOpened{}, credentials_ready,
          state::Action::ChangePasswordOpened{.credential_id = "cred-1"},
          state::Action::ChangePasswordChanged{.value = state::SecretText("n0va")},
          state::Action::ChangePasswordConfirmChanged{.value = state::SecretText("n0va")},
          state::Action::ChangePasswordSubmitted{}},
         {"change_credential_password", "token-1", {"acme", "ana", "ACME", "n0va"}},
         [](const Snapshot& s) {
             return s.warning == i18n::t_with(i18n::Language::Pt, "warnings.credentialActionFailed",
                                              {{"message", "a api recusou o pedido (422, CREDENTIAL_INVALID)"}});
         }},
        {"a generated key",
         {},
         {state::Action::CredentialsOpened{}, state::Action::NewKeyOpened{.mode = state::KeyDialogMode::Generate},
          state::Action::NewKeyUsernameChanged{.value = "deploy"}, state::Action::NewKeySubmitted{}},
         {"generate_credential", "token-1", {"acme", "deploy"}},
         key_saved},
        {"an imported key",
         {},
         {state::Action::NewKeyOpened{.mode = state::KeyDialogMode::Paste},
          state::Action::NewKeyUsernameChanged{.value = "bob"},
          state::Action::NewKeyPrivateKeyChanged{.value = state::SecretText("-----BEGIN PRIVATE KEY-----")},
          state::Action::NewKeyPassphraseChanged{.value = state::SecretText("pp")}, state::Action::NewKeySubmitted{}},
         {"import_credential_key", "token-1", {"acme", "bob", "-----BEGIN PRIVATE KEY-----", "pp"}},
         key_saved},
        {"a removal",
         {},
         {state::Action::CredentialsOpened{}, credentials_ready,
          state::Action::RemoveCredentialRequested{.credential_id = "cred-1"},
          state::Action::RemoveCredentialConfirmed{}},
         {"remove_credential", "token-1", {"acme", "cred-1"}},
         [](const Snapshot& s) { return !s.removeCredentialConfirm && !s.warning; }},
        {"the prompt's stored credentials",
         {},
         {state::Action::AccessClicked{.id = "erp"}},
         {"list_credentials", "token-1", {"acme"}},
         [](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->stored; }},
        {"binding the credential a session accepted",
         {},
         {state::Action::AccessClicked{.id = "erp"},
          [](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->stored; },
          state::Action::CredentialSelected{.credential_id = "cred-1"}, state::Action::CredentialSubmitted{}},
         {"set_connection_credential", "token-1", {"acme", "erp", "cred-1"}},
         [](const Snapshot& s) { return !s.credentialDialog && !s.connectingAs && !s.warning; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.service) world_->api->change(c.service);
        start();
        wait_ready();
        std::size_t from = mark();
        for (const Step& step : c.steps) {
            if (const auto* action = std::get_if<state::Action>(&step)) {
                from = mark();
                dispatch(*action);
            } else {
                from = wait_index(std::get<std::function<bool(const Snapshot&)>>(step), from);
            }
        }
        ASSERT_TRUE(world_->api->wait_calls(c.call.name, 1));
        wait_for(c.answered, from);
        EXPECT_THAT(world_->api->calls_of(c.call.name), ::testing::Contains(c.call));
        reset();
    }
}

TEST_F(RuntimeTest, AnExpiredTokenIsResumedOnceAndTheNewOneKept) {
    start();
    wait_ready();
    world_->api->accept_tokens({"token-2"});
    world_->set_resume([] { return Result<std::string>("token-2"); });
    const std::size_t from = mark();
    dispatch(state::Action::ToggleFavorite{.id = "erp"});
    ASSERT_TRUE(world_->api->wait_calls("favorite", 2));
    dispatch(state::Action::ToggleFavorite{.id = "erp"});
    ASSERT_TRUE(world_->api->wait_calls("unfavorite", 1));
    EXPECT_THAT(world_->api->calls_of("favorite"), ElementsAre(ApiCall{"favorite", "token-1", {"acme", "erp"}},
                                                               ApiCall{"favorite", "token-2", {"acme", "erp"}}));
    EXPECT_THAT(world_->api->calls_of("unfavorite"), ElementsAre(ApiCall{"unfavorite", "token-2", {"acme", "erp"}}));
    EXPECT_EQ(world_->resumes(), 2);
    wait_for(erp_not_favorite, wait_index(erp_favorite, from));
}

TEST_F(RuntimeTest, AResumeThatNeedsALoginSignsOut) {
    start();
    wait_ready();
    world_->api->accept_tokens({});
    world_->set_resume([] { return Result<std::string>(fail(LoginRequired::expired())); });
    dispatch(state::Action::RefreshPressed{});
    wait_for([](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); });
}

// A catalog of thousands of icons meeting an expired token spends the refresh token once.
TEST_F(RuntimeTest, IconsRefusedTogetherShareOneResume) {
    FakeApi* api = world_->api.get();
    world_->api->change([api](FakeApi::Handlers& h) {
        h.catalog = [api](const std::string&) -> Result<std::vector<api::Access>> {
            // The token expires just as the catalog has been sent.
            api->accept_tokens({"token-2"});
            std::vector<api::Access> many;
            for (int i = 0; i < 30; ++i)
                many.push_back(online_access("a" + std::to_string(i), "Acesso", api::ConnectionKind::Desktop, true));
            return many;
        };
    });
    world_->set_resume([this] { return Result<std::string>(world_->resumes() == 1 ? "token-1" : "token-2"); });
    start();
    wait_for([](const Snapshot& s) { return icons_shown(s) == 30; });
    EXPECT_EQ(world_->resumes(), 2);
    const auto refused = std::ranges::count(world_->api->calls_of("icon"), "token-1", &ApiCall::token);
    EXPECT_LE(refused, static_cast<long>(icon_threads));
    EXPECT_EQ(world_->api->calls_of("icon").size(), 30u + static_cast<std::size_t>(refused));
}

// Icon calls that wait until the test opens the gate, counting how many run at once.
struct IconGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int running = 0;
    int most = 0;

    // A catalog of `count` accesses with icons, the last `favorites` of them favourites, whose icon
    // calls wait for the gate.
    void serve(FakeApi& api, int count, int favorites = 0) {
        api.change([this, count, favorites](FakeApi::Handlers& h) {
            h.catalog = [count, favorites](const std::string&) -> Result<std::vector<api::Access>> {
                std::vector<api::Access> many;
                for (int i = 0; i < count; ++i) {
                    many.push_back(online_access("a" + std::to_string(i), "Acesso", api::ConnectionKind::App, true));
                    many.back().favorite = i >= count - favorites;
                }
                return many;
            };
            h.icon = [this](const std::string&, const std::string& id) -> Result<std::optional<api::Icon>> {
                std::unique_lock lock(mutex);
                most = std::max(most, ++running);
                opened.wait(lock, [&] { return open; });
                --running;
                return api::Icon{id, "image/png"};
            };
        });
    }
    bool wait_running(int count) {
        return testing::wait_until([&] {
            std::lock_guard lock(mutex);
            return running == count;
        });
    }
    void open_up() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

TEST_F(RuntimeTest, IconsLoadOnAFixedNumberOfThreads) {
    // Shared: a worker may still hold it after the test.
    auto gate = std::make_shared<IconGate>();
    gate->serve(*world_->api, 40);
    start();
    ASSERT_TRUE(gate->wait_running(static_cast<int>(icon_threads)));
    gate->open_up();
    wait_for([](const Snapshot& s) { return icons_shown(s) == 40; });
    EXPECT_EQ(gate->most, static_cast<int>(icon_threads));
    // The ticker, the runtime, the resume, the update check, the context, the catalog and the pool.
    EXPECT_EQ(world_->threads_started(), 6 + static_cast<int>(icon_threads));
}

// The favourites come first on screen, though last from the service: their icons are fetched first.
TEST_F(RuntimeTest, IconsAreFetchedInTheOrderTheCatalogIsShown) {
    const int shown_first = static_cast<int>(icon_threads);
    auto gate = std::make_shared<IconGate>();
    gate->serve(*world_->api, 3 * shown_first, shown_first);
    start();
    ASSERT_TRUE(gate->wait_running(shown_first));
    std::set<std::string> first;
    for (const ApiCall& call : world_->api->calls_of("icon")) first.insert(call.args.at(1));
    std::set<std::string> favorites;
    for (int i = 2 * shown_first; i < 3 * shown_first; ++i) favorites.insert("a" + std::to_string(i));
    EXPECT_EQ(first, favorites);
    gate->open_up();
    wait_for([&](const Snapshot& s) { return icons_shown(s) == static_cast<std::size_t>(3 * shown_first); });
}

// Icons still waiting when the user signs out are never fetched: no call with the signed-out token
// (nor a resume of the login for one); the next session fetches its own.
TEST_F(RuntimeTest, IconsWaitingWhenTheSessionEndsAreNeverFetched) {
    auto gate = std::make_shared<IconGate>();
    gate->serve(*world_->api, 40);
    world_->api->accept_tokens({"token-1", "token-2"});
    start();
    ASSERT_TRUE(gate->wait_running(static_cast<int>(icon_threads)));
    dispatch(state::Action::LogoutPressed{});
    wait_for([](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); });
    gate->open_up();

    std::size_t from = mark();
    dispatch(state::Action::LoginPressed{});
    wait_for([](const Snapshot& s) { return is<interface::Status::loggingIn>(s.status); }, from);
    world_->complete_login(0, std::string("token-2"));
    wait_for([](const Snapshot& s) { return icons_shown(s) == 40; }, from);
    const auto icon_calls = world_->api->calls_of("icon");
    EXPECT_EQ(std::ranges::count(icon_calls, "token-1", &ApiCall::token), static_cast<long>(icon_threads));
    EXPECT_EQ(std::ranges::count(icon_calls, "token-2", &ApiCall::token), 40);
    EXPECT_EQ(world_->resumes(), 1);
}

TEST_F(RuntimeTest, AWorkerThatCannotStartAnswersWithItsEffectsFailure) {
    start();
    wait_ready();
    world_->refuse_threads(true);
    std::size_t from = mark();
    dispatch(state::Action::ToggleFavorite{.id = "erp"});
    const std::size_t marked = wait_index(erp_favorite, from);
    wait_for(erp_not_favorite, marked);
    dispatch(state::Action::RefreshPressed{});
    wait_for([](const Snapshot& s) {
        return s.status == interface::Status(interface::Status::error{.message = "Resource temporarily unavailable"});
    });
}

TEST_F(RuntimeTest, IconsWhosePoolCannotStartAreShownWithoutThem) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    world_->api->change([released](FakeApi::Handlers& h) {
        h.catalog = [released](const std::string&) -> Result<std::vector<api::Access>> {
            released.wait();
            return acme_catalog();
        };
    });
    start();
    ASSERT_TRUE(world_->api->wait_calls("catalog", 1));
    world_->refuse_threads(true);
    release->set_value();
    const Snapshot shown = wait_for([](const Snapshot& s) { return is_ready(s) && !s.sections.empty(); });
    EXPECT_EQ(icons_shown(shown), 0u);
    EXPECT_TRUE(world_->api->calls_of("icon").empty());
}

TEST_F(RuntimeTest, ResultsOfAnEndedSessionOrAnotherWorkspaceChangeNothing) {
    start();
    wait_ready();
    const std::vector<api::Access> other{online_access("other", "Outro", api::ConnectionKind::App, true)};
    // The session has not moved on from 0: 7 is long gone, and so is the token it brings.
    send(Msg::ApiResult{.token = "token-stale",
                        .action = state::Action::CatalogLoaded{.workspace = "acme", .session = 7, .result = other},
                        .session = 7});
    send(Msg::ApiResult{.token = std::nullopt,
                        .action = state::Action::CatalogLoaded{.workspace = "labs", .session = 0, .result = other},
                        .session = 0});
    dispatch(state::Action::DarkModeChanged{.dark = true});
    const Snapshot after = wait_for([](const Snapshot& s) { return s.dark; });
    EXPECT_FALSE(shown_item(after, "other"));
    EXPECT_EQ(icons_shown(after), 2u);
    const std::size_t from = mark();
    dispatch(state::Action::RefreshPressed{});
    wait_for([](const Snapshot& s) { return is_ready(s) && icons_shown(s) == 2; }, from);
    ASSERT_TRUE(world_->api->wait_calls("icon", 4));
    EXPECT_THAT(world_->api->calls(), ::testing::Each(::testing::Field(&ApiCall::token, "token-1")));
}

}  // namespace
}  // namespace ombrivale::runtime::fakes
