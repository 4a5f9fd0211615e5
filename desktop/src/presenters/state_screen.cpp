/*
 * Chooses what the main window shows from the latest snapshot. Before any snapshot, and while
 * loading, it shows the placeholder. The signed-out, signing-in and error states each get a
 * message screen with one button and its action. A ready catalog gets an empty message, a no-match
 * message or the sections themselves. Each status variant has its own screen_for overload, which
 * std::visit picks in state_screen.
 */
#include "presenters/state_screen.h"

#include <variant>

#include "text/shown.h"

namespace ombrivale::desktop {

namespace {

using interface::Action;
using Status = interface::Status;

// A text with no values to fill in.
TextRef key(const char* text) { return {text, {}}; }

StateScreen skeleton() { return {.kind = StateScreen::Kind::Skeleton, .title = key("catalog.states.loading")}; }

StateScreen screen_for(const interface::Snapshot&, const Status::loading&) { return skeleton(); }

// The engine's own notice, if there is one, appears under the login prompt.
StateScreen screen_for(const interface::Snapshot& snapshot, const Status::loggedOut&) {
    return {.kind = StateScreen::Kind::Message,
            .symbol = "person.crop.circle",
            .title = key("catalog.states.login.title"),
            .description = key("catalog.states.login.description"),
            .notice = snapshot.notice,
            .button = key("catalog.states.login.action"),
            .prominent = true,
            .action = Action::loginPressed{}};
}

StateScreen screen_for(const interface::Snapshot&, const Status::loggingIn& status) {
    std::optional<TextRef> hint;
    // The hint and the copyable address exist only once the engine has the sign-in address.
    // Without it, the screen keeps just the title, the progress indicator and cancel.
    if (status.url) hint = TextRef{"catalog.states.loggingIn.hint", {{"url", *status.url}}};
    return {.kind = StateScreen::Kind::Message,
            .title = key("catalog.states.loggingIn.title"),
            .description = std::move(hint),
            .address = status.url,
            .button = key("catalog.states.loggingIn.cancel"),
            .progress = true,
            .action = Action::cancelLogin{}};
}

// The message is the engine's, untranslated: shown only when it names a library that could not be
// opened, which nothing but the installation can mend.
StateScreen screen_for(const interface::Snapshot&, const Status::error& status) {
    return {.kind = StateScreen::Kind::Message,
            .symbol = "exclamationmark.triangle",
            .title = key("catalog.states.error.title"),
            .description = key("catalog.states.error.description"),
            .notice = status.libraryMissing ? std::optional(status.message) : std::nullopt,
            .button = key("catalog.states.error.retry"),
            .prominent = true,
            .action = Action::retryPressed{}};
}

// A search that leaves nothing says so, rather than telling the user their accesses are gone.
StateScreen no_match(const std::string& search) {
    // The query passes through text::isolated before it fills the description.
    return {.kind = StateScreen::Kind::Message,
            .symbol = "magnifyingglass",
            .title = key("catalog.states.noMatch.title"),
            .description = TextRef{"catalog.states.noMatch.description", {{"query", text::isolated(search)}}}};
}

StateScreen screen_for(const interface::Snapshot& snapshot, const Status::ready&) {
    // Spaces are a search like any other: the engine looks for them in the names.
    if (snapshot.empty && !snapshot.search.empty()) return no_match(snapshot.search);
    // An empty catalog with no search has nothing to narrow, so it shows the empty state.
    if (snapshot.empty)
        return {.kind = StateScreen::Kind::Message,
                .symbol = "tray",
                .title = key("catalog.states.empty.title"),
                .description = key("catalog.states.empty.description")};
    return {.kind = StateScreen::Kind::Sections};
}

}  // namespace

StateScreen state_screen(const interface::Snapshot* snapshot) {
    // With no snapshot yet, the screen is the same placeholder as loading.
    if (!snapshot) return skeleton();
    return std::visit([&](const auto& status) { return screen_for(*snapshot, status); }, snapshot->status.value);
}

}  // namespace ombrivale::desktop
