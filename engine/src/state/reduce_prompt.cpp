#include <algorithm>
#include <utility>

#include "state/arms.h"
#include "state/steps.h"
#include "text/shown.h"
#include "variant/overloads.h"

namespace ombrivale::state {

namespace {

using session_launch::SessionOutcome;

// A field of the prompt changes only while the prompt is open.
template <class Change>
Effect edit_prompt(State& state, Change&& change) {
    if (state.credential_dialog) std::forward<Change>(change)(*state.credential_dialog);
    return Effect::None{};
}

const api::CredentialRef* bound_credential(const State& state, std::string_view access_id) {
    const Item* item = state.find_item(access_id);
    return item && item->access.credential ? &*item->access.credential : nullptr;
}

Effect launch_with_stored(State& state, const std::string& access_id, api::CredentialRef credential) {
    state.connecting_as =
        ConnectingAs{.access_id = access_id, .identity = identity_of(credential.domain, credential.username)};
    return Effect::OpenSession{.workspace = state.workspace(),
                               .session = state.session_seq,
                               .access_id = access_id,
                               .credential = std::move(credential),
                               .seq = state.launch_seq};
}

Effect on_opened(State& state, const Action::LaunchFinished& launch, const SessionOutcome::Opened& opened) {
    if (const auto* stored = std::get_if<LogonChoice::Stored>(&launch.logon.value)) {
        const auto* bound = bound_credential(state, launch.access_id);
        if (bound && bound->id == stored->credential.id) return Effect::None{};
        // Binds the credential that worked; the one the session reports is not used.
        return Effect::SetConnectionCredential{.workspace = state.workspace(),
                                               .session = state.session_seq,
                                               .access_id = launch.access_id,
                                               .credential = stored->credential};
    }
    if (opened.credential) {
        change_item(state, launch.access_id, [&](Item& item) { item.access.credential = opened.credential; });
    }
    return Effect::None{};
}

Effect on_not_found(State& state, const Action::LaunchFinished& launch) {
    if (const auto* stored = std::get_if<LogonChoice::Stored>(&launch.logon.value)) {
        const auto* bound = bound_credential(state, launch.access_id);
        if (bound && bound->id == stored->credential.id) {
            change_item(state, launch.access_id, [](Item& item) { item.access.credential.reset(); });
        }
    }
    return open_credential_dialog(state, CredentialDialog::empty_for(launch.access_id));
}

bool user_typed(const CredentialDialog& prompt) {
    return !prompt.username.empty() || !prompt.domain.empty() || !prompt.password.empty();
}

}  // namespace

Effect open_credential_dialog(State& state, CredentialDialog prompt) {
    state.connecting_as.reset();
    Effect::LoadDialogCredentials load{.workspace = state.workspace(),
                                       .session = state.session_seq,
                                       .access_id = prompt.access_id};
    state.credential_dialog = std::move(prompt);
    return load;
}

Effect credential_required(State& state, CredentialDialog prompt) {
    prompt.error = i18n::t(state.lang, "warnings.credentialRequired");
    return open_credential_dialog(state, std::move(prompt));
}

// A pending mandatory update refuses every access first, even an unknown one.
Effect open_access(State& state, const std::string& id) {
    if (state.update_notice && state.update_notice->mandatory) {
        state.warning = i18n::t(state.lang, "warnings.updateRequired");
        return Effect::None{};
    }
    const Item* item = state.find_item(id);
    if (!item) return Effect::None{};
    const api::Access& access = item->access;
    if (!access.online) {
        state.warning = i18n::t_with(state.lang, "warnings.accessUnavailable", {{"name", text::isolated(access.name)}});
        return Effect::None{};
    }
    if (access.type == api::ConnectionKind::Terminal)
        return Effect::OpenTerminal{.workspace = state.workspace(), .access_id = id};
    if (!access.credential) return open_credential_dialog(state, CredentialDialog::empty_for(id));
    ++state.launch_seq;
    return launch_with_stored(state, id, *access.credential);
}

Effect reduce(State& state, Action::AccessClicked action) { return open_access(state, action.id); }

Effect reduce(State& state, Action::CredentialUsernameChanged action) {
    return edit_prompt(state, [&](CredentialDialog& prompt) { prompt.username = action.value; });
}

Effect reduce(State& state, Action::CredentialDomainChanged action) {
    return edit_prompt(state, [&](CredentialDialog& prompt) { prompt.domain = action.value; });
}

Effect reduce(State& state, Action::CredentialPasswordChanged action) {
    return edit_prompt(state, [&](CredentialDialog& prompt) { prompt.password = action.value; });
}

Effect reduce(State& state, Action::CredentialSelected action) {
    return edit_prompt(state, [&](CredentialDialog& prompt) { prompt.selected_id = action.credential_id; });
}

Effect reduce(State& state, Action::CredentialStoreToggled action) {
    return edit_prompt(state, [&](CredentialDialog& prompt) { prompt.store = action.store; });
}

Effect reduce(State& state, Action::CredentialCancelled) {
    state.credential_dialog.reset();
    return Effect::None{};
}

// The user name goes as typed, untrimmed; storing is asked only where the workspace can store.
Effect reduce(State& state, Action::CredentialSubmitted) {
    if (!state.credential_dialog || !state.credential_dialog->can_submit()) return Effect::None{};
    CredentialDialog prompt = std::move(*state.credential_dialog);
    state.credential_dialog.reset();
    ++state.launch_seq;
    if (!prompt.selected_id) {
        return Effect::OpenSessionWithPassword{.workspace = state.workspace(),
                                               .session = state.session_seq,
                                               .access_id = prompt.access_id,
                                               .username = std::move(prompt.username),
                                               .domain = std::move(prompt.domain),
                                               .password = std::move(prompt.password),
                                               .seq = state.launch_seq,
                                               .store = prompt.store && prompt.store_available};
    }
    if (!prompt.stored) return Effect::None{};
    const auto chosen = std::ranges::find(*prompt.stored, *prompt.selected_id, &StoredCredential::id);
    if (chosen == prompt.stored->end()) return Effect::None{};
    return launch_with_stored(state, prompt.access_id,
                              api::CredentialRef{.id = chosen->id,
                                                 .username = chosen->username,
                                                 .domain = chosen->domain});
}

Effect reduce(State& state, Action::DialogCredentialsLoaded action) {
    auto& prompt = state.credential_dialog;
    if (!prompt || prompt->access_id != action.access_id) return Effect::None{};
    if (!action.result) {
        // A failed list still lets the user type a credential and keep it.
        prompt->stored.emplace();
        prompt->store_available = true;
    } else if (!*action.result) {
        // The workspace keeps no stored credentials: nothing to choose, nothing to store.
        prompt->stored.emplace();
        prompt->store_available = false;
        prompt->selected_id.reset();
        prompt->store = false;
    } else {
        std::vector<StoredCredential> passwords;
        std::ranges::copy_if(**action.result, std::back_inserter(passwords), [](const StoredCredential& c) {
            return c.kind == api::credential::CredentialKind::Password;
        });
        prompt->store_available = true;
        // A list that arrives while the user types must not switch the launch to a stored
        // credential the user may not see chosen before pressing Return.
        if (prompt->error || user_typed(*prompt)) {
            prompt->selected_id.reset();
        } else {
            const auto* bound = bound_credential(state, action.access_id);
            prompt->selected_id = initial_credential_id(passwords, bound ? std::optional(bound->id) : std::nullopt);
        }
        prompt->stored = std::move(passwords);
    }
    return Effect::None{};
}

Effect reduce(State& state, Action::UseOtherCredentialRequested action) {
    ++state.launch_seq;
    return open_credential_dialog(state, CredentialDialog::empty_for(action.id));
}

// Only the latest launch reports back; the prompt may reopen even for an access
// that has left the catalog.
Effect reduce(State& state, Action::LaunchFinished action) {
    if (action.seq != state.launch_seq) return Effect::None{};
    state.connecting_as.reset();
    return std::visit(Overloads{
                          [&](const SessionOutcome::Opened& opened) { return on_opened(state, action, opened); },
                          [&](const SessionOutcome::CredentialRejected&) {
                              auto [username, domain] = action.logon.identity();
                              return open_credential_dialog(state,
                                                            {.access_id = action.access_id,
                                                             .username = std::move(username),
                                                             .domain = std::move(domain),
                                                             .error = i18n::t(state.lang, "warnings.credentialRefused"),
                                                             .update_stored = true});
                          },
                          [&](const SessionOutcome::CredentialNotFound&) { return on_not_found(state, action); },
                          [&](const SessionOutcome::CredentialRequired&) {
                              auto [username, domain] = action.logon.identity();
                              return credential_required(state, {.access_id = action.access_id,
                                                                 .username = std::move(username),
                                                                 .domain = std::move(domain)});
                          },
                          [&](const SessionOutcome::Failed& failed) -> Effect {
                              state.credential_dialog.reset();
                              state.warning = failed.message;
                              return Effect::None{};
                          },
                      },
                      action.outcome.value);
}

Effect reduce(State& state, Action::CredentialRequested action) {
    if (state.credential_dialog || !state.find_item(action.access_id)) return Effect::None{};
    return credential_required(state,
                               {.access_id = action.access_id, .username = action.username, .domain = action.domain});
}

Effect reduce(State& state, Action::CredentialLinked action) {
    change_item(state, action.access_id, [&](Item& item) { item.access.credential = action.credential; });
    return Effect::None{};
}

Effect reduce(State& state, Action::TerminalOpened action) {
    if (action.error) state.warning = action.error;
    return Effect::None{};
}

Effect reduce(State& state, Action::ConnectionCredentialSaved action) {
    if (!action.result) {
        state.warning = credential_action_failed(state, action.result.error());
    } else {
        change_item(state, action.access_id, [&](Item& item) { item.access.credential = *action.result; });
    }
    return Effect::None{};
}

}  // namespace ombrivale::state
