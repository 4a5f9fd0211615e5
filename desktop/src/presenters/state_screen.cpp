#include "presenters/state_screen.h"

#include <variant>

#include "text/shown.h"
#include "text/unicode.h"

namespace ombrivale::desktop {

namespace {

using interface::Action;
using Status = interface::Status;

TextRef key(const char* text) { return {text, {}}; }

StateScreen skeleton() {
    return {StateScreen::Kind::Skeleton, {}, key("catalog.states.loading"), {}, {}, {}, false, false, {}};
}

StateScreen screen_for(const interface::Snapshot&, const Status::loading&) { return skeleton(); }

StateScreen screen_for(const interface::Snapshot& snapshot, const Status::loggedOut&) {
    return {StateScreen::Kind::Message,
            "person.crop.circle",
            key("catalog.states.login.title"),
            key("catalog.states.login.description"),
            snapshot.notice,
            key("catalog.states.login.action"),
            true,
            false,
            Action::loginPressed{}};
}

StateScreen screen_for(const interface::Snapshot&, const Status::loggingIn& status) {
    std::optional<TextRef> hint;
    if (status.url) hint = TextRef{"catalog.states.loggingIn.hint", {{"url", *status.url}}};
    return {StateScreen::Kind::Message,
            {},
            key("catalog.states.loggingIn.title"),
            std::move(hint),
            {},
            key("catalog.states.loggingIn.cancel"),
            false,
            true,
            Action::cancelLogin{}};
}

// The message is the engine's, untranslated: shown only when it names a library that could not be
// opened, which nothing but the installation can mend.
StateScreen screen_for(const interface::Snapshot&, const Status::error& status) {
    return {StateScreen::Kind::Message,
            "exclamationmark.triangle",
            key("catalog.states.error.title"),
            key("catalog.states.error.description"),
            status.libraryMissing ? std::optional(status.message) : std::nullopt,
            key("catalog.states.error.retry"),
            true,
            false,
            Action::retryPressed{}};
}

// A search that leaves nothing says so, rather than telling the user their accesses are gone.
StateScreen no_match(const std::string& search) {
    return {StateScreen::Kind::Message,
            "magnifyingglass",
            key("catalog.states.noMatch.title"),
            TextRef{"catalog.states.noMatch.description", {{"query", text::isolated(search)}}},
            {},
            {},
            false,
            false,
            {}};
}

StateScreen screen_for(const interface::Snapshot& snapshot, const Status::ready&) {
    if (snapshot.empty && !text::trim_white_space(snapshot.search).empty()) return no_match(snapshot.search);
    if (snapshot.empty)
        return {StateScreen::Kind::Message,
                "tray",
                key("catalog.states.empty.title"),
                key("catalog.states.empty.description"),
                {},
                {},
                false,
                false,
                {}};
    return {StateScreen::Kind::Sections, {}, {}, {}, {}, {}, false, false, {}};
}

}  // namespace

StateScreen state_screen(const interface::Snapshot* snapshot) {
    if (!snapshot) return skeleton();
    return std::visit([&](const auto& status) { return screen_for(*snapshot, status); }, snapshot->status.value);
}

}  // namespace ombrivale::desktop
