/*
 * Renders an interface::Action as a short text for test expectations: the name of the variant
 * alternative it holds, plus its argument in parentheses when it carries one. The names table is
 * indexed by the variant's index, so its order must follow the alternatives of Action::Value.
 * std::visit hands each alternative to payload, which picks the argument at compile time from
 * whichever known field that alternative has.
 */
#include "support/action_text.h"

#include <array>
#include <optional>
#include <string_view>
#include <variant>

namespace ombrivale::desktop::testing {

namespace {

// In the order of the interface's cases.
constexpr std::array<std::string_view, 50> names = {"loginPressed",
                                                    "cancelLogin",
                                                    "logoutPressed",
                                                    "retryPressed",
                                                    "searchChanged",
                                                    "workspaceSelected",
                                                    "toggleFavorite",
                                                    "viewChanged",
                                                    "sectionToggled",
                                                    "refreshPressed",
                                                    "accessClicked",
                                                    "warningDismissed",
                                                    "credentialUsernameChanged",
                                                    "credentialDomainChanged",
                                                    "credentialPasswordChanged",
                                                    "credentialSelected",
                                                    "credentialStoreToggled",
                                                    "credentialCancelled",
                                                    "credentialSubmitted",
                                                    "useOtherCredentialRequested",
                                                    "linkOpened",
                                                    "updatePressed",
                                                    "checkUpdatePressed",
                                                    "panelToggled",
                                                    "workspaceSwitchOpened",
                                                    "workspaceSwitchClosed",
                                                    "workspaceQueryChanged",
                                                    "darkModeChanged",
                                                    "preferencesOpened",
                                                    "preferencesClosed",
                                                    "themeSelected",
                                                    "languageSelected",
                                                    "retinaDefaultToggled",
                                                    "credentialsOpened",
                                                    "credentialsClosed",
                                                    "credentialsRetryPressed",
                                                    "changePasswordOpened",
                                                    "changePasswordClosed",
                                                    "changePasswordChanged",
                                                    "changePasswordConfirmChanged",
                                                    "changePasswordSubmitted",
                                                    "removeCredentialRequested",
                                                    "removeCredentialCancelled",
                                                    "removeCredentialConfirmed",
                                                    "newKeyOpened",
                                                    "newKeyClosed",
                                                    "newKeyUsernameChanged",
                                                    "newKeyPrivateKeyChanged",
                                                    "newKeyPassphraseChanged",
                                                    "newKeySubmitted"};
// Only the count is checked: a swapped or renamed entry still compiles but labels actions wrongly,
// so each change to the interface's cases must be mirrored here at the same position.
static_assert(names.size() == std::variant_size_v<interface::Action::Value>);

// Text fields are returned as they are, and bools become "true" or "false". The view gives "list"
// for List and "grid" for anything else, and mode gives "generate" for Generate and "paste"
// otherwise. Theme and language go through their own text functions. An alternative with none of
// these fields gets std::nullopt, so it prints bare.
std::optional<std::string> payload(const auto& action) {
    // The first field found wins, so the order of these checks decides for an alternative with
    // several fields: one holding both query and id shows its query. value.view() is tried before
    // plain value so that a value with that member is copied out as text. An optional credentialId
    // shows "none" when empty.
    if constexpr (requires { action.query; })
        return action.query;
    else if constexpr (requires { action.id; })
        return action.id;
    else if constexpr (requires { action.alias; })
        return action.alias;
    else if constexpr (requires { action.key; })
        return action.key;
    else if constexpr (requires { action.url; })
        return action.url;
    else if constexpr (requires { action.view; })
        return action.view == local_state::View::List ? "list" : "grid";
    else if constexpr (requires { action.dark; })
        return action.dark ? "true" : "false";
    else if constexpr (requires { action.value.view(); })
        return std::string(action.value.view());
    else if constexpr (requires { action.value; })
        return action.value;
    else if constexpr (requires { action.credentialId.has_value(); })
        return action.credentialId.value_or("none");
    else if constexpr (requires { action.credentialId; })
        return action.credentialId;
    else if constexpr (requires { action.store; })
        return action.store ? "true" : "false";
    else if constexpr (requires { action.enabled; })
        return action.enabled ? "true" : "false";
    else if constexpr (requires { action.mode; })
        return action.mode == state::KeyDialogMode::Generate ? "generate" : "paste";
    else if constexpr (requires { action.theme; })
        return std::string(local_state::theme_text(action.theme));
    else if constexpr (requires { action.language; })
        return std::string(i18n::language_text(action.language));
    else
        return std::nullopt;
}

}  // namespace

// Example: the header's searchChanged action sits at index 4 of names, and its payload "ab" gives
// "searchChanged(ab)"; panelToggled has no known field, so it stays bare.
std::string action_text(const interface::Action& action) {
    std::string text(names[action.value.index()]);
    const auto argument = std::visit([](const auto& a) { return payload(a); }, action.value);
    // An empty but present argument still gets parentheses, as in "searchChanged()"; only
    // std::nullopt leaves them off.
    if (argument) text += "(" + *argument + ")";
    return text;
}

}  // namespace ombrivale::desktop::testing
