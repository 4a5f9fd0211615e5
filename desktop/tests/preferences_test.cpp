/*
 * Checks the preferences presenters: the InstallPath state behind the command-line install button,
 * the check agents_page makes on a workspace's web address, and the update caption and check
 * outcome drawn from a snapshot. The functions that take a snapshot take it by pointer and give
 * nothing for null.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "presenters/preferences.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

TEST(InstallPath, OneInstallAtATimeAndItsOutcomeOnTheButton) {
    // Before any install has run, the label is the plain install label.
    InstallPath install;
    EXPECT_EQ(install.label(), (TextRef{"preferences.cli.install", {}}));
    // begin reports whether an install started, and the label stays on "install" while it runs.
    EXPECT_TRUE(install.begin());
    // A second click while one runs starts nothing.
    EXPECT_FALSE(install.begin());
    EXPECT_TRUE(install.installing());
    EXPECT_EQ(install.label(), (TextRef{"preferences.cli.install", {}}));
    install.finish(false);
    EXPECT_FALSE(install.installing());
    // A failed finish leaves its own label until the next begin resets it.
    EXPECT_EQ(install.label(), (TextRef{"preferences.cli.installFailed", {}}));
    // Either end state allows another try.
    EXPECT_TRUE(install.begin());
    EXPECT_EQ(install.label(), (TextRef{"preferences.cli.install", {}}));
    install.finish(true);
    EXPECT_EQ(install.label(), (TextRef{"preferences.cli.installed", {}}));
}

// The callback is asked for the current workspace's address in the snapshot's language. The
// address is kept only if it is an absolute http or https URL; a relative address, another scheme,
// or text that is not a URL gives nothing.
TEST(AgentsPage, OnlyAnAbsoluteWebAddressOfTheCurrentWorkspace) {
    struct Case {
        const char* name;
        std::optional<std::string> workspace;
        std::optional<std::string> address;
        std::optional<std::string> page;
    };
    const Case cases[] = {
        {"https", "acme", "https://app.example/w/acme/app#agentes", "https://app.example/w/acme/app#agentes"},
        {"http on loopback", "acme", "http://127.0.0.1:8080/w/acme/app#agentes",
         "http://127.0.0.1:8080/w/acme/app#agentes"},
        {"no current workspace", std::nullopt, "https://app.example/w/acme/app#agentes", std::nullopt},
        {"no address for the workspace", "acme", std::nullopt, std::nullopt},
        {"an empty base leaves a relative address", "acme", "/w/acme/app#agentes", std::nullopt},
        {"another scheme", "acme", "javascript:alert(1)/w/acme/app#agentes", std::nullopt},
        {"a file", "acme", "file:///etc/passwd/w/acme/app#agentes", std::nullopt},
        {"no URL at all", "acme", "https://exa mple/w/acme", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::Snapshot snapshot = testing::ready({});
        snapshot.language = i18n::Language::En;
        // The "no current workspace" case leaves the workspace unset.
        if (c.workspace) snapshot.currentWorkspace = testing::workspace(*c.workspace);
        std::optional<std::string> asked;
        const auto page = agents_page(&snapshot, [&](std::string_view workspace, i18n::Language language) {
            asked = std::string(workspace);
            EXPECT_EQ(language, i18n::Language::En);
            return c.address;
        });
        EXPECT_EQ(page, c.page);
        if (c.workspace) {
            EXPECT_EQ(asked, c.workspace);
        }
    }
    // A null snapshot gives nothing, even though the callback would offer an address.
    EXPECT_EQ(agents_page(nullptr,
                          [](std::string_view, i18n::Language) { return std::optional<std::string>("https://x"); }),
              std::nullopt);
}

TEST(Preferences, UpdateCaptionWhileAnUpdateIsOnOffer) {
    interface::Snapshot snapshot = testing::ready({});
    EXPECT_EQ(update_caption(nullptr), std::nullopt);
    EXPECT_EQ(update_caption(&snapshot), std::nullopt);
    // The caption names the version, using the downloading key while a download runs and the
    // action key otherwise.
    snapshot.updateNotice = interface::UpdateNotice {
        .version = "1.2.3", .mandatory = false, .downloading = true, .downloaded = false
    };
    EXPECT_EQ(update_caption(&snapshot), (TextRef{"account.update.downloading", {{"version", "1.2.3"}}}));
    snapshot.updateNotice->downloading = false;
    EXPECT_EQ(update_caption(&snapshot), (TextRef{"account.update.action", {{"version", "1.2.3"}}}));
}

// Something is told only when a check that was asked for has just ended, meaning it was checking
// before and is not now. Then either the "no update" text or the same caption as the offered
// notice is given. While a check is still running, or when no check was asked for, nothing is
// told.
TEST(Preferences, TheAnswerToACheckAskedForIsToldOnce) {
    const interface::UpdateNotice offered {
        .version = "1.2.3", .mandatory = false, .downloading = true, .downloaded = false
    };
    struct Case {
        const char* name;
        bool was_checking;
        bool checking;
        std::optional<interface::UpdateNotice> notice;
        std::optional<TextRef> told;
    };
    const Case cases[] = {
        {"no update: said so, though nothing shows", true, false, std::nullopt,
         TextRef{"preferences.updates.none", {}}},
        {"an update: the note shown", true, false, offered,
         TextRef{"account.update.downloading", {{"version", "1.2.3"}}}},
        {"still under way", true, true, std::nullopt, std::nullopt},
        {"no check asked for (the periodic one)", false, false, offered, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::Snapshot now = testing::ready({});
        now.updateChecking = c.checking;
        now.updateNotice = c.notice;
        EXPECT_EQ(update_check_outcome(c.was_checking, now), c.told);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
