// The UI boundary: the action mapping, the Catalog object from construction to release, and the
// free functions the desktop user interface calls directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "boundary/action_mapping.h"
#include "boundary/catalog.h"
#include "boundary/free_functions.h"
#include "config/data_dir.h"
#include "fake_world.h"
#include "platform/disk_image.h"
#include "platform/relaunch.h"
#include "platform/sibling_exe.h"
#include "support/log_capture.h"
#include "support/program_run.h"
#include "support/result_text.h"
#include "support/shell_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::runtime {
namespace {

using fakes::Journal;
using fakes::RecordingObserver;
using interface::Snapshot;
using testing::ScopedEnv;
using testing::TempDir;

TEST(ActionMapping, EveryInterfaceActionBecomesItsEngineActionWithItsPayload) {
    using I = interface::Action;
    using E = state::Action;
    const state::SecretText secret("s3cr3t");
    const std::pair<I, E> rows[] = {
        {I::loginPressed{}, E::LoginPressed{}},
        {I::cancelLogin{}, E::CancelLogin{}},
        {I::logoutPressed{}, E::LogoutPressed{}},
        {I::retryPressed{}, E::RetryPressed{}},
        {I::searchChanged{.query = " Área "}, E::SearchChanged{.query = " Área "}},
        {I::workspaceSelected{.alias = "acme"}, E::WorkspaceSelected{.alias = "acme"}},
        {I::toggleFavorite{.id = "a-1"}, E::ToggleFavorite{.id = "a-1"}},
        {I::viewChanged{.view = local_state::View::List}, E::ViewChanged{.view = local_state::View::List}},
        {I::sectionToggled{.key = "category:c"}, E::SectionToggled{.key = "category:c"}},
        {I::refreshPressed{}, E::RefreshPressed{}},
        {I::accessClicked{.id = "a-2"}, E::AccessClicked{.id = "a-2"}},
        {I::warningDismissed{}, E::WarningDismissed{}},
        {I::credentialUsernameChanged{.value = "ana"}, E::CredentialUsernameChanged{.value = "ana"}},
        {I::credentialDomainChanged{.value = "ACME"}, E::CredentialDomainChanged{.value = "ACME"}},
        {I::credentialPasswordChanged{.value = secret}, E::CredentialPasswordChanged{.value = secret}},
        {I::credentialSelected{.credentialId = "cred-1"}, E::CredentialSelected{.credential_id = "cred-1"}},
        {I::credentialSelected{.credentialId = std::nullopt}, E::CredentialSelected{.credential_id = std::nullopt}},
        {I::credentialStoreToggled{.store = true}, E::CredentialStoreToggled{.store = true}},
        {I::credentialCancelled{}, E::CredentialCancelled{}},
        {I::credentialSubmitted{}, E::CredentialSubmitted{}},
        {I::useOtherCredentialRequested{.id = "a-3"}, E::UseOtherCredentialRequested{.id = "a-3"}},
        {I::linkOpened{.url = "ombrivale://connect/acme/c-42"}, E::LinkOpened{.link = {"acme", "c-42"}}},
        {I::updatePressed{}, E::UpdatePressed{}},
        {I::checkUpdatePressed{}, E::CheckUpdatePressed{}},
        {I::panelToggled{}, E::PanelToggled{}},
        {I::workspaceSwitchOpened{}, E::WorkspaceSwitchOpened{}},
        {I::workspaceSwitchClosed{}, E::WorkspaceSwitchClosed{}},
        {I::workspaceQueryChanged{.query = "la"}, E::WorkspaceQueryChanged{.query = "la"}},
        {I::darkModeChanged{.dark = true}, E::DarkModeChanged{.dark = true}},
        {I::preferencesOpened{}, E::PreferencesOpened{}},
        {I::preferencesClosed{}, E::PreferencesClosed{}},
        {I::themeSelected{.theme = local_state::Theme::Light}, E::ThemeSelected{.theme = local_state::Theme::Light}},
        {I::languageSelected{.language = i18n::Language::En}, E::LanguageSelected{.language = i18n::Language::En}},
        {I::retinaDefaultToggled{.enabled = true}, E::RetinaDefaultToggled{.enabled = true}},
        {I::credentialsOpened{}, E::CredentialsOpened{}},
        {I::credentialsClosed{}, E::CredentialsClosed{}},
        {I::credentialsRetryPressed{}, E::CredentialsRetryPressed{}},
        {I::changePasswordOpened{.credentialId = "cred-2"}, E::ChangePasswordOpened{.credential_id = "cred-2"}},
        {I::changePasswordClosed{}, E::ChangePasswordClosed{}},
        {I::changePasswordChanged{.value = secret}, E::ChangePasswordChanged{.value = secret}},
        {I::changePasswordConfirmChanged{.value = secret}, E::ChangePasswordConfirmChanged{.value = secret}},
        {I::changePasswordSubmitted{}, E::ChangePasswordSubmitted{}},
        {I::removeCredentialRequested{.credentialId = "cred-3"},
         E::RemoveCredentialRequested{.credential_id = "cred-3"}},
        {I::removeCredentialCancelled{}, E::RemoveCredentialCancelled{}},
        {I::removeCredentialConfirmed{}, E::RemoveCredentialConfirmed{}},
        {I::newKeyOpened{.mode = state::KeyDialogMode::Generate},
         E::NewKeyOpened{.mode = state::KeyDialogMode::Generate}},
        {I::newKeyClosed{}, E::NewKeyClosed{}},
        {I::newKeyUsernameChanged{.value = "deploy"}, E::NewKeyUsernameChanged{.value = "deploy"}},
        {I::newKeyPrivateKeyChanged{.value = secret}, E::NewKeyPrivateKeyChanged{.value = secret}},
        {I::newKeyPassphraseChanged{.value = secret}, E::NewKeyPassphraseChanged{.value = secret}},
        {I::newKeySubmitted{}, E::NewKeySubmitted{}},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(out.name());
        EXPECT_EQ(engine_action(in), out);
    }
    // A link is the one payload the boundary reads: anything but an access link is dropped.
    for (const char* url : {"ombrivale://connect/acme", "ombrivale://connect/acme/c/42", "https://acme/c-42",
                            "ombrivale://connect//c-42", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(engine_action(I::linkOpened{.url = url}), std::nullopt);
    }
}

// A Catalog over the fake world, with addresses that no test reaches.
class CatalogTest : public ::testing::Test {
protected:
    Result<std::shared_ptr<Catalog>> create(std::optional<std::string> link = std::nullopt) {
        return Catalog::create(std::make_shared<RecordingObserver>(journal_), std::move(link), world_->services());
    }
    void TearDown() override { world_->release(); }

    TempDir home_;
    ScopedEnv config_home_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv api_{"OMBRIVALE_API_URL", "http://127.0.0.1:9"};
    ScopedEnv issuer_{"OMBRIVALE_ISSUER", "http://127.0.0.1:9/realms/test"};
    std::shared_ptr<fakes::FakeWorld> world_ = std::make_shared<fakes::FakeWorld>();
    std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
};

TEST_F(CatalogTest, RunsTheEngineFromItsLaunchLinkUntilReleased) {
    auto catalog = create("ombrivale://connect/acme/erp");
    ASSERT_TRUE(catalog) << testing::failure_of(catalog);
    // The link waited for the catalog, then opened its access: erp has no credential, so the prompt.
    journal_->wait_snapshot(
        [](const Snapshot& s) { return s.credentialDialog && s.credentialDialog->accessId == "erp"; });

    const std::size_t from = journal_->size();
    (*catalog)->dispatch(interface::Action::workspaceSwitchOpened{});
    const auto next = journal_->after(interface::ShellEvent::focusWorkspaceSearch, from);
    ASSERT_TRUE(next && std::holds_alternative<Snapshot>(*next));
    EXPECT_EQ(std::get<Snapshot>(*next).workspaceQuery, "");

    const std::shared_future<void> stopped = (*catalog)->stopped();
    catalog->reset();
    EXPECT_EQ(stopped.wait_for(fakes::patience), std::future_status::ready);
    EXPECT_TRUE(journal_->wait_released());
}

// The desktop application may quit while a large catalog's icons load and actions wait in the
// queue: however far the runtime got, the process ends cleanly, run after run.
TEST(CatalogQuit, AProcessThatQuitsWhileTheRuntimeIsBusyEndsCleanly) {
    TempDir home;
    ScopedEnv config_home("XDG_CONFIG_HOME", (home.path() / "config").string());
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        const auto ran = testing::run_program(OMBRIVALE_QUIT_PROBE, {"5000", "200"}, home.path());
        ASSERT_EQ(ran.status, 0) << testing::describe(ran);
    }
}

TEST_F(CatalogTest, ALaunchLinkOfAnotherKindIsIgnored) {
    auto catalog = create("ombrivale://open/acme/erp");
    ASSERT_TRUE(catalog) << testing::failure_of(catalog);
    const auto ready = journal_->wait_snapshot(fakes::is_ready_with_icons);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready->credentialDialog);
    catalog->reset();
    EXPECT_TRUE(journal_->wait_released());
}

TEST_F(CatalogTest, AnUnusableServiceAddressIsFatal) {
    struct Case {
        const char* name;
        std::optional<std::string> api;
        std::optional<std::string> issuer;
        bool starts;
    };
    const Case cases[] = {
        {"the built-in addresses", std::nullopt, std::nullopt, true},
        {"plain http on the loopback", "http://localhost:9", "http://[::1]:9/realms/x", true},
        {"a value that is not UTF-8 counts as unset", "\xff", std::nullopt, true},
        {"an empty value counts as set", "", std::nullopt, false},
        {"an issuer over plain http elsewhere", std::nullopt, "http://login.example.com/realms/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv api("OMBRIVALE_API_URL", c.api);
        ScopedEnv issuer("OMBRIVALE_ISSUER", c.issuer);
        journal_ = std::make_shared<Journal>();
        auto catalog = create();
        ASSERT_EQ(catalog.has_value(), c.starts) << testing::failure_of(catalog);
        if (!c.starts) {
            EXPECT_EQ(catalog.error().outermost(), "configuração de api/issuer inválida");
            EXPECT_GE(catalog.error().messages().size(), 2u);
            continue;
        }
        catalog->reset();
        EXPECT_TRUE(journal_->wait_released());
    }
}

TEST(FreeFunctions, TranslateAndBuildLinks) {
    ScopedEnv language("LANGUAGE", "en_GB:pt");
    EXPECT_EQ(runtime::t(i18n::Language::System, "catalog.title"), i18n::t(i18n::Language::En, "catalog.title"));
    EXPECT_EQ(runtime::t(i18n::Language::Pt, "no.such.key"), "no.such.key");
    EXPECT_EQ(t_with(i18n::Language::Pt, "warnings.credentialActionFailed", {{"message", "x"}}),
              i18n::t_with(i18n::Language::Pt, "warnings.credentialActionFailed", {{"message", "x"}}));
    EXPECT_THAT(t_with(i18n::Language::Pt, "warnings.credentialActionFailed", {{"message", "x"}}),
                ::testing::Not(::testing::HasSubstr("{message}")));

    EXPECT_EQ(access_link("acme", "c-42"), "ombrivale://connect/acme/c-42");
    EXPECT_EQ(access_link("acme", "c/42"), std::nullopt);
    EXPECT_EQ(access_link("", "c-42"), std::nullopt);
}

TEST(FreeFunctions, TheAgentsPageFollowsTheWebAddressAndTheLanguage) {
    struct Case {
        const char* name;
        std::optional<std::string> base;
        const char* workspace;
        i18n::Language language;
        std::optional<std::string> page;
    };
    const Case cases[] = {
        {"trailing slashes go", "https://app.test///", "acme", i18n::Language::Pt,
         "https://app.test/w/acme/app#agentes"},
        {"english pages", "https://app.test", "acme", i18n::Language::En, "https://app.test/en/w/acme/app#agentes"},
        {"an empty base counts as set", "", "acme", i18n::Language::Pt, "/w/acme/app#agentes"},
        {"the built-in base", std::nullopt, "acme", i18n::Language::Pt, "https://app.ombrivale.com/w/acme/app#agentes"},
        {"a workspace that is no path segment", "https://app.test", "ac/me", i18n::Language::Pt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv base("OMBRIVALE_WEB_URL", c.base);
        EXPECT_EQ(agents_page_url(c.workspace, c.language), c.page);
    }
}

TEST(FreeFunctions, InstallToPathLinksTheProgramBesideTheExecutableOnce) {
    TempDir dir;
    const auto link = dir.path() / "bin" / "ombrivale";
    ScopedEnv log("OMBRIVALE_TEST_PKEXEC_LOG", (dir.path() / "pkexec.log").string());
    const auto elevation = platform::pkexec_elevation(testing::stand_in_pkexec());
    ASSERT_TRUE(install_to_path(*elevation, link));
    EXPECT_EQ(std::filesystem::read_symlink(link), platform::sibling_exe("ombrivale").value());
    const auto prompts = testing::recorded_arguments(dir.path() / "pkexec.log").size();

    {
        // Linked already: no prompt at all, even one that would refuse.
        ScopedEnv refused("OMBRIVALE_TEST_PKEXEC", "exit:126");
        EXPECT_TRUE(install_to_path(*elevation, link));
        EXPECT_EQ(testing::recorded_arguments(dir.path() / "pkexec.log").size(), prompts);
        const auto failed = install_to_path(*elevation, dir.path() / "other" / "ombrivale");
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), interface::InstallError(
                                      interface::InstallError::Failed{.message = "pkexec saiu com exit status: 126"}));
    }
}

TEST(FreeFunctions, APendingUpdateThatCannotBeAppliedIsLoggedAndGivesFalse) {
    TempDir home;
    ScopedEnv config_home("XDG_CONFIG_HOME", (home.path() / "config").string());
    const auto disk_image = platform::unsquashfs_disk_image();
    const auto relauncher = platform::session_relauncher();
    const update::Installer installer{*disk_image, *relauncher};
    auto& log = testing::LogCapture::instance();

    log.clear();
    EXPECT_FALSE(apply_pending_update(installer));
    EXPECT_TRUE(log.lines().empty());

    std::ofstream(data_dir().value() / "update-pending.json") << "{}";
    log.clear();
    EXPECT_FALSE(apply_pending_update(installer));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines().front(),
                ::testing::StartsWith("WARN ombrivale_catalog_ffi: atualização pendente não aplicada: "
                                      "update-pending.json inválido: "));
}

}  // namespace
}  // namespace ombrivale::runtime
