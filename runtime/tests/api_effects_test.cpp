// The API effects: the one-retry wrapper, the shared resume, every effect's call and report, and
// the mends (stale results, missing workers, the icon pool).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "error/login_required.h"
#include "i18n/i18n.h"
#include "runtime/runtime.h"
#include "runtime/retry.h"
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
        Answer<int> result;
        std::optional<std::string> token;
        bool login_required;
        std::vector<std::string> tokens_used;
        int resumes;
    };
    const Case cases[] = {
        {"the first call succeeds", {7}, std::string("t2"), 7, std::nullopt, false, {"t1"}, 0},
        {"refused, resumed, repeated", {expired(), 8}, std::string("t2"), 8, "t2", false, {"t1", "t2"}, 1},
        {"refused again after the resume", {expired(), expired()}, std::string("t2"),
         std::unexpected("a api recusou o token"), "t2", false, {"t1", "t2"}, 1},
        {"the resume needs a login", {expired()}, fail(Error::of(LoginRequired::not_logged_in()).context("sem login")),
         std::unexpected("sem login"), std::nullopt, true, {"t1"}, 1},
        {"the resume cannot reach the provider", {expired()},
         fail(Error::msg("Couldn't connect").context("falha ao renovar a sessão")),
         std::unexpected("falha ao renovar a sessão"), std::nullopt, false, {"t1"}, 1},
        {"a network error is not repeated", {fail(Error::msg("Couldn't connect").context("GET /catalog"))},
         std::string("t2"), std::unexpected("GET /catalog"), std::nullopt, false, {"t1"}, 0},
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
        {"a favourite", {}, {state::Action::ToggleFavorite{"erp"}}, {"favorite", "token-1", {"acme", "erp"}},
         [](const Snapshot& s) { return shown_item(s, "erp")->favorite; }},
        {"a favourite the service refuses flips back",
         [](FakeApi::Handlers& h) { h.set_favorite = [](auto&, auto&, bool) -> Result<void> { return fail("403"); }; },
         {state::Action::ToggleFavorite{"erp"}, [](const Snapshot& s) { return shown_item(s, "erp")->favorite; }},
         {"favorite", "token-1", {"acme", "erp"}}, [](const Snapshot& s) { return !shown_item(s, "erp")->favorite; }},
        {"another workspace's catalog", {}, {state::Action::WorkspaceSelected{"labs"}},
         {"catalog", "token-1", {"labs"}},
         [](const Snapshot& s) { return is_ready(s) && shown_item(s, "lab").has_value(); }},
        {"a catalog the service refuses", {}, {state::Action::WorkspaceSelected{"gone"}},
         {"catalog", "token-1", {"gone"}},
         [](const Snapshot& s) {
             return s.status == interface::Status{interface::Status::error{
                                    "Workspace \"gone\" não encontrado ou sem acesso."}};
         }},
        {"the credentials window's list", {}, {state::Action::CredentialsOpened{}},
         {"list_credentials", "token-1", {"acme"}},
         [&](const Snapshot& s) { return credentials_ready(s) && s.credentials.size() == 1; }},
        {"a workspace without stored credentials",
         [](FakeApi::Handlers& h) {
             h.list_credentials = [](auto&) -> Result<std::optional<std::vector<api::credential::StoredCredential>>> {
                 return std::nullopt;
             };
         },
         {state::Action::CredentialsOpened{}}, {"list_credentials", "token-1", {"acme"}},
         [](const Snapshot& s) {
             return std::holds_alternative<interface::CredentialsStatus::notConfigured>(s.credentialsStatus.value);
         }},
        {"a password change", {},
         {state::Action::CredentialsOpened{}, credentials_ready, state::Action::ChangePasswordOpened{"cred-1"},
          state::Action::ChangePasswordChanged{state::SecretText("n0va")},
          state::Action::ChangePasswordConfirmChanged{state::SecretText("n0va")}, state::Action::ChangePasswordSubmitted{},
          [](const Snapshot& s) { return s.changePasswordDialog && s.changePasswordDialog->submitting; }},
         {"change_credential_password", "token-1", {"acme", "ana", "ACME", "n0va"}},
         [](const Snapshot& s) { return !s.changePasswordDialog; }},
        {"a refused password change is a warning",
         [](FakeApi::Handlers& h) {
             h.save_credential = []() -> Result<api::credential::SavedCredential> {
                 return fail("a api recusou o pedido (422, CREDENTIAL_INVALID)");
             };
         },
         {state::Action::CredentialsOpened{}, credentials_ready, state::Action::ChangePasswordOpened{"cred-1"},
          state::Action::ChangePasswordChanged{state::SecretText("n0va")},
          state::Action::ChangePasswordConfirmChanged{state::SecretText("n0va")},
          state::Action::ChangePasswordSubmitted{}},
         {"change_credential_password", "token-1", {"acme", "ana", "ACME", "n0va"}},
         [](const Snapshot& s) {
             return s.warning == i18n::t_with(i18n::Language::Pt, "warnings.credentialActionFailed",
                                              {{"message", "a api recusou o pedido (422, CREDENTIAL_INVALID)"}});
         }},
        {"a generated key", {},
         {state::Action::CredentialsOpened{}, state::Action::NewKeyOpened{state::KeyDialogMode::Generate},
          state::Action::NewKeyUsernameChanged{"deploy"}, state::Action::NewKeySubmitted{}},
         {"generate_credential", "token-1", {"acme", "deploy"}}, key_saved},
        {"an imported key", {},
         {state::Action::NewKeyOpened{state::KeyDialogMode::Paste}, state::Action::NewKeyUsernameChanged{"bob"},
          state::Action::NewKeyPrivateKeyChanged{state::SecretText("-----BEGIN PRIVATE KEY-----")},
          state::Action::NewKeyPassphraseChanged{state::SecretText("pp")}, state::Action::NewKeySubmitted{}},
         {"import_credential_key", "token-1", {"acme", "bob", "-----BEGIN PRIVATE KEY-----", "pp"}}, key_saved},
        {"a removal", {},
         {state::Action::CredentialsOpened{}, credentials_ready, state::Action::RemoveCredentialRequested{"cred-1"},
          state::Action::RemoveCredentialConfirmed{}},
         {"remove_credential", "token-1", {"acme", "cred-1"}},
         [](const Snapshot& s) { return !s.removeCredentialConfirm && !s.warning; }},
        {"the prompt's stored credentials", {}, {state::Action::AccessClicked{"erp"}},
         {"list_credentials", "token-1", {"acme"}},
         [](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->stored; }},
        {"binding the credential a session accepted", {},
         {state::Action::AccessClicked{"erp"},
          [](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->stored; },
          state::Action::CredentialSelected{"cred-1"}, state::Action::CredentialSubmitted{}},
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
                wait_for(std::get<std::function<bool(const Snapshot&)>>(step), from);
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
    dispatch(state::Action::ToggleFavorite{"erp"});
    ASSERT_TRUE(world_->api->wait_calls("favorite", 2));
    dispatch(state::Action::ToggleFavorite{"erp"});
    ASSERT_TRUE(world_->api->wait_calls("unfavorite", 1));
    EXPECT_THAT(world_->api->calls_of("favorite"), ElementsAre(ApiCall{"favorite", "token-1", {"acme", "erp"}},
                                                               ApiCall{"favorite", "token-2", {"acme", "erp"}}));
    EXPECT_THAT(world_->api->calls_of("unfavorite"), ElementsAre(ApiCall{"unfavorite", "token-2", {"acme", "erp"}}));
    EXPECT_EQ(world_->resumes(), 2);
    EXPECT_FALSE(shown_item(wait_for([](const Snapshot& s) { return !shown_item(s, "erp")->favorite; }), "erp")->favorite);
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

TEST_F(RuntimeTest, IconsLoadOnAFixedNumberOfThreads) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        int running = 0;
        int most = 0;
    };
    auto gate = std::make_shared<Gate>();
    world_->api->change([gate](FakeApi::Handlers& h) {
        h.catalog = [](const std::string&) -> Result<std::vector<api::Access>> {
            std::vector<api::Access> many;
            for (int i = 0; i < 40; ++i)
                many.push_back(online_access("a" + std::to_string(i), "Acesso", api::ConnectionKind::App, true));
            return many;
        };
        h.icon = [gate](const std::string&, const std::string& id) -> Result<std::optional<api::Icon>> {
            std::unique_lock lock(gate->mutex);
            gate->most = std::max(gate->most, ++gate->running);
            gate->opened.wait(lock, [&] { return gate->open; });
            --gate->running;
            return api::Icon{id, "image/png"};
        };
    });
    start();
    ASSERT_TRUE(testing::wait_until([&] {
        std::lock_guard lock(gate->mutex);
        return gate->running == static_cast<int>(icon_threads);
    }));
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    wait_for([](const Snapshot& s) { return icons_shown(s) == 40; });
    EXPECT_EQ(gate->most, static_cast<int>(icon_threads));
    // The ticker, the runtime, the resume, the update check, the context, the catalog and the pool.
    EXPECT_EQ(world_->threads_started(), 6 + static_cast<int>(icon_threads));
}

TEST_F(RuntimeTest, AWorkerThatCannotStartAnswersWithItsEffectsFailure) {
    start();
    wait_ready();
    world_->refuse_threads(true);
    std::size_t from = mark();
    dispatch(state::Action::ToggleFavorite{"erp"});
    wait_for([](const Snapshot& s) { return shown_item(s, "erp")->favorite; }, from);
    wait_for([](const Snapshot& s) { return !shown_item(s, "erp")->favorite; }, from);
    dispatch(state::Action::RefreshPressed{});
    wait_for([](const Snapshot& s) {
        return s.status == interface::Status{interface::Status::error{"Resource temporarily unavailable"}};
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
    send(Msg::ApiResult{"token-stale", state::Action::CatalogLoaded{"acme", 7, other}, 7});
    send(Msg::ApiResult{std::nullopt, state::Action::CatalogLoaded{"labs", 0, other}, 0});
    dispatch(state::Action::DarkModeChanged{true});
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
