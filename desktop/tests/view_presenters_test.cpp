/*
 * Table tests for the presenters that turn a catalog snapshot into what the views show: the state
 * screen, an access card's look and menu, the account panel and avatar, and the workspace switcher
 * rows. Snapshots come from the shared builders and are adjusted field by field for each case.
 * Text is compared as TextRef keys with their arguments, so the tests pin translation keys and
 * arguments, not rendered words. Presenters that take a pointer also get nullptr, which stands for
 * no snapshot yet.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "presenters/access_card.h"
#include "presenters/account_panel.h"
#include "presenters/state_screen.h"
#include "presenters/workspace_switcher.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;
using interface::Action;
using interface::Status;
using Screen = StateScreen::Kind;

// A TextRef with no arguments, for keys whose text takes none.
TextRef key(const char* text) { return {text, {}}; }

// Takes the snapshot by value and returns the changed copy, so a builder's result can be wrapped
// inline.
interface::Snapshot with_notice(interface::Snapshot snapshot, std::string notice) {
    snapshot.notice = std::move(notice);
    return snapshot;
}

TEST(StateScreen, OneScreenForEachStateOfTheCatalog) {
    // ready() would mark this snapshot as not empty, because its section holds an item; forcing
    // empty shows that the flag, not the sections, chooses the empty screen.
    const auto empty_but_sectioned = [] {
        auto snapshot = ready({section("others", std::nullopt, {item("a")})});
        snapshot.empty = true;
        return snapshot;
    }();
    // Builds an empty, ready snapshot carrying the given search text, for the no-match screens.
    const auto searched = [](std::string search) {
        auto snapshot = ready({});
        snapshot.empty = true;
        snapshot.search = std::move(search);
        return snapshot;
    };
    struct Case {
        const char* name;
        std::optional<interface::Snapshot> snapshot;
        StateScreen screen;
    };
    // An error drops the engine's notice and shows its message as the notice only when
    // libraryMissing is set. A loggingIn URL shows both as the hint's argument and as the address.
    // A search query is wrapped in U+2068 and U+2069 with the U+202E override removed, and
    // whitespace-only text has its tab turned into a space, giving two spaces.
    const Case cases[] = {
        {"no snapshot yet", std::nullopt, {.kind = Screen::Skeleton, .title = key("catalog.states.loading")}},
        {"loading", with_status(Status::loading{}), {.kind = Screen::Skeleton, .title = key("catalog.states.loading")}},
        {"signed out, with the engine's notice",
         with_notice(with_status(Status::loggedOut{}), "Entre para abrir o link."),
         {.kind = Screen::Message,
          .symbol = "person.crop.circle",
          .title = key("catalog.states.login.title"),
          .description = key("catalog.states.login.description"),
          .notice = "Entre para abrir o link.",
          .button = key("catalog.states.login.action"),
          .prominent = true,
          .action = Action::loginPressed{}}},
        {"signing in before the address is known",
         with_status(Status::loggingIn{}),
         {.kind = Screen::Message,
          .title = key("catalog.states.loggingIn.title"),
          .button = key("catalog.states.loggingIn.cancel"),
          .progress = true,
          .action = Action::cancelLogin{}}},
        {"signing in with the address",
         with_status(Status::loggingIn{.url = "https://idp/auth?x=1"}),
         {.kind = Screen::Message,
          .title = key("catalog.states.loggingIn.title"),
          .description = TextRef{"catalog.states.loggingIn.hint", {{"url", "https://idp/auth?x=1"}}},
          .address = "https://idp/auth?x=1",
          .button = key("catalog.states.loggingIn.cancel"),
          .progress = true,
          .action = Action::cancelLogin{}}},
        {"an error never shows its message",
         with_notice(with_status(Status::error{.message = "HTTP 500 <b>x</b>"}), "ignored"),
         {.kind = Screen::Message,
          .symbol = "exclamationmark.triangle",
          .title = key("catalog.states.error.title"),
          .description = key("catalog.states.error.description"),
          .button = key("catalog.states.error.retry"),
          .prominent = true,
          .action = Action::retryPressed{}}},
        {"an error that names a library that could not be opened shows it",
         with_status(Status::error{.message = "não foi possível carregar libcurl.so.4: arquivo ausente",
                                   .libraryMissing = true}),
         {.kind = Screen::Message,
          .symbol = "exclamationmark.triangle",
          .title = key("catalog.states.error.title"),
          .description = key("catalog.states.error.description"),
          .notice = "não foi possível carregar libcurl.so.4: arquivo ausente",
          .button = key("catalog.states.error.retry"),
          .prominent = true,
          .action = Action::retryPressed{}}},
        {"empty even with sections present",
         empty_but_sectioned,
         {.kind = Screen::Message,
          .symbol = "tray",
          .title = key("catalog.states.empty.title"),
          .description = key("catalog.states.empty.description")}},
        {"a search that matches nothing says so, its text isolated",
         searched("fat\u202Eura"),
         {.kind = Screen::Message,
          .symbol = "magnifyingglass",
          .title = key("catalog.states.noMatch.title"),
          .description = TextRef{"catalog.states.noMatch.description", {{"query", "\u2068fatura\u2069"}}}}},
        {"a search of spaces only that matches nothing says so too",
         searched(" \t"),
         {.kind = Screen::Message,
          .symbol = "magnifyingglass",
          .title = key("catalog.states.noMatch.title"),
          .description = TextRef{"catalog.states.noMatch.description", {{"query", "\u2068  \u2069"}}}}},
        {"the catalog", ready({section("others", std::nullopt, {item("a")})}), {.kind = Screen::Sections}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // &*c.snapshot turns the optional into the pointer the presenter takes, or nullptr when it
        // is absent.
        EXPECT_EQ(state_screen(c.snapshot ? &*c.snapshot : nullptr), c.screen);
    }
}

TEST(ShownName, OneLineWithNoSayOverDirectionOrAPlaceholder) {
    struct Case {
        const char* name;
        i18n::Language language;
        std::string given;
        std::string shown;
    };
    // Direction overrides are removed, and line breaks become single spaces. A name with nothing
    // visible left gets the placeholder in the given language, which is the only place the
    // language shows in these cases.
    const Case cases[] = {
        {"a plain name", i18n::Language::Pt, "Área de trabalho", "Área de trabalho"},
        {"an override cannot turn an extension around", i18n::Language::Pt, "invoice\u202Eexe.pdf", "invoiceexe.pdf"},
        {"line breaks become spaces", i18n::Language::Pt, "ERP\nContábil", "ERP Contábil"},
        {"an empty name", i18n::Language::Pt, "", "(sem nome)"},
        {"nothing visible left", i18n::Language::En, " \u202E\r\n", "(no name)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_name(c.language, c.given), c.shown);
    }
}

TEST(AccessCard, KindAvailabilityAndFavouriteDecideTheLook) {
    struct Case {
        const char* name;
        SharedItem item;
        CardLook look;
    };
    // Each look lists, in order, the kind label, the symbol, the favourite-action label, the
    // availability label and the opacity. An offline access drops to 0.6 from 1.0, and a favourite
    // offers the unfavourite key.
    const Case cases[] = {
        {"an online desktop",
         item("d"),
         {key("catalog.item.kind.desktop"), "desktopcomputer", key("catalog.item.favorite"),
          key("catalog.item.available"), 1.0}},
        {"an offline favourite application",
         item("a", {.kind = api::ConnectionKind::App, .online = false, .favorite = true}),
         {key("catalog.item.kind.app"), "macwindow", key("catalog.item.unfavorite"), key("catalog.item.unavailable"),
          0.6}},
        {"a terminal",
         item("t", {.kind = api::ConnectionKind::Terminal}),
         {key("catalog.item.kind.term"), "terminal", key("catalog.item.favorite"), key("catalog.item.available"), 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(card_look(interface::AccessItem::of(*c.item)), c.look);
    }
}

TEST(AccessCard, TheMenuOffersALinkOnlyWhenOneCanBeMadeAndAnotherCredentialExceptForTerminals) {
    auto in_acme = ready({});
    in_acme.currentWorkspace = workspace("acme");
    auto in_bad_workspace = ready({});
    in_bad_workspace.currentWorkspace = workspace("a/b");
    struct Case {
        const char* name;
        interface::Snapshot snapshot;
        SharedItem item;
        CardMenu menu;
    };
    const Case cases[] = {
        {"a desktop of the current workspace",
         in_acme,
         item("d-1"),
         {key("catalog.item.favorite"), "ombrivale://connect/acme/d-1", true}},
        {"a favourite terminal",
         in_acme,
         item("t", {.kind = api::ConnectionKind::Terminal, .favorite = true}),
         {key("catalog.item.unfavorite"), "ombrivale://connect/acme/t", false}},
        {"no current workspace", ready({}), item("d"), {key("catalog.item.favorite"), std::nullopt, true}},
        {"an id that makes no link", in_acme, item("d/../x"), {key("catalog.item.favorite"), std::nullopt, true}},
        {"a workspace that makes no link",
         in_bad_workspace,
         item("d"),
         {key("catalog.item.favorite"), std::nullopt, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(card_menu(c.snapshot, interface::AccessItem::of(*c.item)), c.menu);
    }
}

// No snapshot gives empty initials, no flag and the plain account label; a snapshot with an update
// notice shows its initials, sets the flag and switches the label.
TEST(AccountPanel, AvatarPagesAndTheUpdateRow) {
    auto with_update = ready({});
    with_update.initials = "AB";
    with_update.updateNotice = interface::UpdateNotice {
        .version = "1.2.3", .mandatory = false, .downloading = true, .downloaded = false
    };
    EXPECT_EQ(avatar_look(nullptr), (AvatarLook{"", false, key("catalog.toolbar.account")}));
    EXPECT_EQ(avatar_look(&with_update), (AvatarLook{"AB", true, key("catalog.toolbar.accountUpdateAvailable")}));

    // While downloading, the row shows the downloading key with the version and both flags false;
    // the second case shows the action key with both flags true.
    EXPECT_EQ(update_row({.version = "1.2.3", .mandatory = false, .downloading = true, .downloaded = false}),
              (UpdateRow{{"account.update.downloading", {{"version", "1.2.3"}}}, false, false}));
    // Neither mandatory nor downloaded changes the row.
    EXPECT_EQ(update_row({.version = "1.2.3", .mandatory = true, .downloading = false, .downloaded = true}),
              (UpdateRow{{"account.update.action", {{"version", "1.2.3"}}}, true, true}));

    // An empty workspaceQuery is still a set query, and here it gives the switcher page;
    // with_update sets no query and gives the account page, and nullptr gives none.
    auto switching = ready({});
    switching.workspaceQuery = "";
    EXPECT_EQ(panel_page(nullptr), PanelPage::None);
    EXPECT_EQ(panel_page(&with_update), PanelPage::Account);
    EXPECT_EQ(panel_page(&switching), PanelPage::Switcher);
}

// The status tells whether a login is held, whoever the service said the user is: a failed call
// leaves the user unknown, and signing out must still be offered.
TEST(AccountPanel, SignedInWhileALoginIsHeld) {
    // Builds a snapshot with the given status and a user with the given name and e-mail.
    const auto user = [](interface::Status status, std::string name, std::string email) {
        auto snapshot = with_status(std::move(status));
        snapshot.user = {std::move(name), std::move(email)};
        return snapshot;
    };
    struct Case {
        const char* name;
        std::optional<interface::Snapshot> snapshot;
        bool signed_in;
    };
    // Only no snapshot, loggedOut and loggingIn count as signed out; loading and error count as
    // signed in, whether or not a user is known.
    const Case cases[] = {
        {"no snapshot yet", std::nullopt, false},
        {"signed out", with_status(Status::loggedOut{}), false},
        {"signed out, a user still named", user(Status::loggedOut{}, "Ana", "ana@example.com"), false},
        {"a browser login under way", with_status(Status::loggingIn{.url = "https://idp/auth"}), false},
        {"loading before the user is known", with_status(Status::loading{}), true},
        {"a user with a name", user(Status::ready{}, "Ana", "ana@example.com"), true},
        {"an account with neither name nor e-mail", user(Status::ready{}, "", ""), true},
        {"the context call failed: nobody known", with_status(Status::error{.message = "HTTP 500"}), true},
        {"a catalog failed to load", user(Status::error{.message = "HTTP 502"}, "Ana", ""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signed_in(c.snapshot ? &*c.snapshot : nullptr), c.signed_in);
    }
}

TEST(AccountPanel, SignedInAsTheNameAndTheEmailThatAreKnown) {
    struct Case {
        const char* name;
        api::User user;
        std::string told;
    };
    // Name and e-mail are joined with ", " when both are present, an empty part is left out along
    // with the separator, and the line break and override are cleaned as in shown_name.
    const Case cases[] = {
        {"both", {.name = "Ana Maria", .email = "ana@example.com"}, "Ana Maria, ana@example.com"},
        {"no name", {.name = "", .email = "ana@example.com"}, "ana@example.com"},
        {"no e-mail", {.name = "Ana", .email = ""}, "Ana"},
        {"neither", {.name = "", .email = ""}, ""},
        {"on one line", {.name = "Ana\nMaria", .email = "ana@example.com\u202E"}, "Ana Maria, ana@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signed_in_as(c.user), c.told);
    }
}

TEST(AccountPanel, ChipShowsTheFirstCharacterUpperCased) {
    struct Case {
        const char* text;
        const char* chip;
    };
    // The first character is upper-cased with full case mapping, so ß becomes the two letters SS.
    // A digit stays as it is, and an empty text gives an empty chip.
    const Case cases[] = {{"AB", "A"}, {"acme", "A"}, {"élan", "É"}, {"", ""}, {"ßeta", "SS"}, {"7 mares", "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chip_letter(c.text), c.chip);
    }
}

// The popup reports every presentation change; only one that differs from the snapshot is the
// user's, and only that asks the engine to toggle the panel.
TEST(AccountPanel, OnlyTheUsersOwnOpeningOrClosingTogglesThePanel) {
    auto open = ready({});
    open.panelOpen = true;
    const auto closed = ready({});
    struct Case {
        const char* name;
        bool presented;
        const interface::Snapshot* snapshot;
        bool sends;
    };
    // A toggle is sent only when the presented state differs from the snapshot's panelOpen. With
    // no snapshot the panel counts as closed, so only opening sends.
    const Case cases[] = {
        {"the user dismissed the open panel", false, &open, true},
        {"a snapshot closed it", false, &closed, false},
        {"a snapshot opened it", true, &open, false},
        {"opened before any snapshot", true, nullptr, true},
        {"closed before any snapshot", false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel_change_sends_toggle(c.presented, c.snapshot), c.sends);
    }
}

TEST(WorkspaceSwitcher, RecentAboveAllOrOneHeadinglessSectionOfMatches) {
    using Row = SwitcherRow;
    // blank has an empty query and a recent list. searching and nothing are copies of it with a
    // query, no recent workspaces and fewer results.
    auto blank = ready({});
    blank.workspaceQuery = "";
    blank.switchRecent = {workspace("acme")};
    blank.switchResults = {workspace("acme"), workspace("beta", "Beta Ltda")};
    auto searching = blank;
    searching.workspaceQuery = "be";
    searching.switchRecent = {};
    searching.switchResults = {workspace("beta", "Beta Ltda")};
    auto nothing = searching;
    nothing.switchResults = {};
    struct Case {
        const char* name;
        interface::Snapshot snapshot;
        std::vector<Row> rows;
    };
    // Each row holds its kind, optional heading text, a flag that only recent rows set, and the
    // index into its own list. blank gives the recent heading with row 0, then the all heading
    // with rows 0 and 1. A search gives one heading without text, and no matches put a NoResults
    // row under it.
    const Case cases[] = {
        {"a blank query with recent workspaces",
         blank,
         {{Row::Kind::Heading, key("workspaceSwitch.recent"), true, 0},
          {Row::Kind::Workspace, std::nullopt, true, 0},
          {Row::Kind::Heading, key("workspaceSwitch.all"), false, 0},
          {Row::Kind::Workspace, std::nullopt, false, 0},
          {Row::Kind::Workspace, std::nullopt, false, 1}}},
        {"a search",
         searching,
         {{Row::Kind::Heading, std::nullopt, false, 0}, {Row::Kind::Workspace, std::nullopt, false, 0}}},
        {"a search without matches",
         nothing,
         {{Row::Kind::Heading, std::nullopt, false, 0}, {Row::Kind::NoResults, std::nullopt, false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(switcher_rows(c.snapshot), c.rows);
    }
    // The same workspace in both lists is two rows.
    const auto rows = switcher_rows(blank);
    // rows[1] is acme in the recent list and rows[3] is acme in the full list; different keys show
    // that the key tells the two lists apart.
    EXPECT_NE(switcher_row_key(blank, rows[1]), switcher_row_key(blank, rows[3]));
    // The tooltip joins the label and the alias with a middle dot, label first.
    EXPECT_EQ(workspace_tooltip(workspace("beta", "Beta Ltda")), "Beta Ltda · beta");
}

}  // namespace
}  // namespace ombrivale::desktop
