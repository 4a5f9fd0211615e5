// Session launches and the Terminal opener: what the session program receives, how its first
// reply and its later lines come back, and every way a launch is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "encoding/base64.h"
#include "i18n/i18n.h"
#include "runtime_fixture.h"
#include "support/shell_stand_ins.h"

namespace ombrivale::runtime::fakes {
namespace {

using interface::Snapshot;

// Encodes the bytes of `text` as base64. Used to build the icon field expected in the launch's
// window identity.
std::string base64_of(std::string_view text) {
    return encoding::encode_base64(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// The dialog is open and its list of stored credentials has arrived. Waiting on both means the
// dialog is complete before it is checked.
bool prompt_open(const Snapshot& s) { return s.credentialDialog && s.credentialDialog->stored; }

TEST_F(RuntimeTest, ALaunchWithTheBoundCredentialFollowsTheProgramsLaterLines) {
    // After "ok", the program sends later lines: one padded with spaces, one that is not JSON, an
    // empty one, a rejection, a credential request, and a credential after that request.
    world_->script_program(replying("ok", "",
                                    {R"(  {"logon":"ok","credential":{"id":"cred-7","username":"bob"}} )", "not json",
                                     "", R"({"logon":"credential_rejected"})", R"({"logon":"credential_required"})",
                                     R"({"logon":"ok","credential":{"id":"cred-8","username":"eve"}})"}));
    start();
    wait_ready();
    // mark gives the current snapshot position, so the waits below only look at snapshots from
    // this click on.
    std::size_t from = mark();
    dispatch(state::Action::AccessClicked{.id = "desk"});
    const Snapshot connecting = wait_for([](const Snapshot& s) { return s.connectingAs.has_value(); }, from);
    // The identity is the domain and user joined by a backslash.
    EXPECT_EQ(connecting.connectingAs->identity, "ACME\\ana");

    // The credential request names whom this launch connected as.
    const Snapshot asked = wait_for(prompt_open, from);
    EXPECT_EQ(asked.credentialDialog->username, "ana");
    EXPECT_EQ(asked.credentialDialog->domain, "ACME");
    EXPECT_EQ(asked.credentialDialog->error, i18n::t(i18n::Language::Pt, "warnings.credentialRequired"));
    // Once the prompt opens, the "connecting as" state is gone.
    EXPECT_FALSE(asked.connectingAs);

    ASSERT_EQ(world_->launches().size(), 1u);
    const LaunchRecord launch = world_->launches().front();
    EXPECT_EQ(launch.program, session_program.string());
    EXPECT_EQ(launch.workspace, "acme");
    EXPECT_EQ(launch.access_id, "desk");
    // The first launch sends the access's bound credential id as its logon JSON.
    EXPECT_EQ(launch.logon, R"({"credentialId":"cred-1"})");
    // The window identity carries the kind, the translated name and the base64 of the icon's
    // bytes.
    EXPECT_EQ(launch.window, (session_launch::WindowIdentity{api::ConnectionKind::Desktop, "Área de trabalho",
                                                             base64_of("png:<svg desk>")}));

    // The credential the session settled on is now the access's; nothing after the request was read.
    dispatch(state::Action::CredentialCancelled{});
    world_->script_program(replying("ok"));
    dispatch(state::Action::AccessClicked{.id = "desk"});
    // Waits on the launch count rather than on a snapshot, since a successful launch may change
    // nothing shown.
    ASSERT_TRUE(testing::wait_until([&] { return world_->launches().size() == 2; }));
    // cred-7 from the padded line is now bound. cred-8, sent after the credential request, was
    // never applied.
    EXPECT_EQ(world_->launches().back().logon, R"({"credentialId":"cred-7"})");
}

TEST_F(RuntimeTest, ATypedCredentialGoesToTheProgramAndARefusalReopensThePrompt) {
    // Every logon this program receives is refused.
    world_->script_program(replying("credential_rejected"));
    start();
    wait_ready();
    std::size_t from = mark();
    dispatch(state::Action::AccessClicked{.id = "erp"});
    wait_for(prompt_open, from);
    // Clears the stored choice, types a user and password, and turns storing off, in this order
    // before submitting.
    for (state::Action action :
         {state::Action(state::Action::CredentialSelected{.credential_id = std::nullopt}),
          state::Action(state::Action::CredentialUsernameChanged{.value = "bob"}),
          state::Action(state::Action::CredentialPasswordChanged{.value = state::SecretText("pw 1")}),
          state::Action(state::Action::CredentialStoreToggled{.store = false})})
        dispatch(std::move(action));
    // Marked after typing, so only snapshots from the submission on can match the refusal.
    from = mark();
    dispatch(state::Action::CredentialSubmitted{});
    const Snapshot refused =
        wait_for([](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->error; }, from);
    EXPECT_EQ(refused.credentialDialog->username, "bob");
    EXPECT_EQ(refused.credentialDialog->error, i18n::t(i18n::Language::Pt, "warnings.credentialRefused"));
    ASSERT_EQ(world_->launches().size(), 1u);
    // The click only opened the prompt; the submission is the one launch. Its logon holds the
    // typed fields, with an empty domain.
    EXPECT_EQ(world_->launches().front().logon, R"({"username":"bob","domain":"","password":"pw 1","store":false})");
    EXPECT_EQ(world_->launches().front().window->name, "ERP");
}

TEST_F(RuntimeTest, ARefusedLaunchIsAWarning) {
    struct Case {
        const char* name;
        std::function<void(FakeWorld&)> arrange;
        std::string warning;
        std::size_t launches;
    };
    // A version refusal and a missing thread stop before any launch. An unstartable program or a
    // failed session still records one launch. Each warning is the text given, unchanged.
    const Case cases[] = {
        {"the service requires a newer version", [](FakeWorld& w) { w.set_versions("1.0.0", std::nullopt); },
         i18n::t_with(i18n::Language::Pt, "warnings.versionOutdated", {{"min", "1.0.0"}}), 0},
        {"the program cannot start",
         [](FakeWorld& w) { w.script_program(unstartable("não foi possível abrir /opt/ombrivale/ombrivale-session")); },
         "não foi possível abrir /opt/ombrivale/ombrivale-session", 1},
        {"the session ends without connecting",
         [](FakeWorld& w) { w.script_program(replying("error", "o host recusou a conexão")); },
         "o host recusou a conexão", 1},
        {"no thread for the launch", [](FakeWorld& w) { w.refuse_threads(true); }, "Resource temporarily unavailable",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        wait_ready();
        // Arranged after the catalog is ready, so the condition hits the launch rather than the
        // start.
        c.arrange(*world_);
        dispatch(state::Action::AccessClicked{.id = "desk"});
        EXPECT_EQ(wait_for([](const Snapshot& s) { return s.warning.has_value(); }).warning, c.warning);
        EXPECT_EQ(world_->launches().size(), c.launches);
        // Each case ends its runtime, so the next case starts from a fresh world.
        reset();
    }
}

TEST_F(RuntimeTest, ATerminalAccessOpensInTheTerminalOrSaysWhatTheSystemSaid) {
    struct Case {
        const char* name;
        Result<void> opened;
        std::optional<std::string> warning;
    };
    const Case cases[] = {
        {"opened", {}, std::nullopt},
        {"no terminal", fail(Error::msg("No such file or directory").context("não foi possível abrir o Terminal")),
         i18n::t_with(i18n::Language::Pt, "warnings.terminalFailed", {{"message", "No such file or directory"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_->set_terminal(c.opened);
        start();
        wait_ready();
        dispatch(state::Action::AccessClicked{.id = "shell"});
        // Waits on the opener's record, since a successful open shows no warning to wait for.
        ASSERT_TRUE(testing::wait_until([&] { return !world_->terminals().empty(); }));
        if (c.warning) {
            EXPECT_EQ(wait_for([](const Snapshot& s) { return s.warning.has_value(); }).warning, c.warning);
        }
        // The opener receives the access id and the workspace alias.
        EXPECT_THAT(world_->terminals(), ::testing::ElementsAre(std::pair<std::string, std::string>{"shell", "acme"}));
        reset();
    }
}

}  // namespace
}  // namespace ombrivale::runtime::fakes
