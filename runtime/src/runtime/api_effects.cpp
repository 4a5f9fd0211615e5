// The API effects: each runs on a worker (icons on the icon pool) through the one-retry wrapper
// and reports back with the action of its effect, tagged with the session and workspace it was
// asked for.
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "error/login_required.h"
#include "local_state/state_file.h"
#include "log/log.h"
#include "runtime/retry.h"
#include "runtime/runtime.h"
#include "state/sections.h"

namespace ombrivale::runtime {

namespace {

// ValueOf is the success type of what an operation returns when called with the service and a
// client. The report for LoadContext takes state::Answer<api::Context>, so there it is
// api::Context. api_call uses it to build the same Answer type for the failures it reports itself.
template <class Operation>
using ValueOf = typename std::invoke_result_t<const Operation&, const ServiceApi&, const api::Client&>::value_type;

// The usual report: one ApiResult whose action `make_action` makes of the answer.
template <class MakeAction>
auto reply(std::uint64_t session, MakeAction make_action) {
    // The answer parameter is auto, so one reply fits every operation's Answer type. make_action
    // is moved into the lambda once and called with the answer moved in.
    return [session, make_action = std::move(make_action)](const Sender& sender, auto answer,
                                                           std::optional<std::string> token) {
        // The token handed back by the call travels in the same message as the action. It is none
        // when api_call answers without calling.
        sender.send(
            Msg::ApiResult{.token = std::move(token), .action = make_action(std::move(answer)), .session = session});
    };
}

// The text of a failed call, or none after a success.
template <class T>
std::optional<std::string> error_of(const state::Answer<T>& answer) {
    // A success gives nullopt, and an Answer holding the error text "e" gives optional("e"). It
    // serves the actions whose only result field is an error.
    return answer ? std::nullopt : std::optional(answer.error());
}

}  // namespace

// With no token, the failure is reported at once on the calling thread. Otherwise a job runs the
// operation through call_with_retry and then either sends LoginNeeded or passes the result to
// report. A refusal holding the same report turns a reason into a failed Answer. `launch` chooses
// between the icon pool and background.
template <class Operation, class Report>
void Runtime::api_call(std::uint64_t session, Operation operation, Report report, Launch launch) {
    using Answer = state::Answer<ValueOf<Operation>>;
    // Answering keeps nothing waiting on a call that cannot be made.
    if (!token_) {
        log::warn(log_target, "chamada à api sem sessão");
        // The failure goes through the same report as a real answer, so the usual result action
        // arrives, carrying the not-logged-in text and no token.
        report(sender_, Answer(std::unexpected(LoginRequired::not_logged_in().message())), std::nullopt);
        return;
    }
    // The job copies config, the token, the shared services and resumes, and the sender, and reads
    // no Runtime member when it runs. `report` is copied rather than moved because the refusal
    // needs it too.
    Job job = [config = config_, token = *token_, session, operation = std::move(operation), report,
               services = services_, resumes = resumes_, sender = sender_] {
        auto retried = call_with_retry(config, token, *resumes,
                                       [&](const api::Client& client) { return operation(*services->api, client); });
        // On login required, only LoginNeeded for this session is sent. `report` is not called, so
        // the effect's own result action never comes.
        if (retried.login_required) {
            sender.send(Msg::Action{.action = state::Action::LoginNeeded{.session = session}});
            return;
        }
        report(sender, std::move(retried.result), std::move(retried.token));
    };
    // When a job is refused, the reason becomes the error of an Answer, so the same result action
    // still reaches the state.
    Refusal refusal = [report, sender = sender_](std::string why) {
        report(sender, Answer(std::unexpected(std::move(why))), std::nullopt);
    };
    if (launch == Launch::IconPool) {
        // A job taken from the queue just as its session ended would otherwise still call, with a
        // token that may be signed out.
        icons_.add({[job = std::move(job), current = icon_session_, session]() mutable {
                        if (current->load() == session) job();
                    },
                    std::move(refusal)});
    } else {
        // Calls that are not icons have no session check when they run.
        background(std::move(job), std::move(refusal));
    }
}

// The user arrives just before the workspaces, in the same report.
void Runtime::carry_out(const state::Effect::LoadContext& effect) {
    const std::uint64_t session = effect.session;
    api_call(
        session, [](const ServiceApi& api, const api::Client& client) { return api.context(client); },
        [session](const Sender& sender, state::Answer<api::Context> answer, std::optional<std::string> token) {
            // On failure no UserLoaded is sent. The error goes out as a failed WorkspacesLoaded,
            // and the token rides with it.
            if (!answer) {
                sender.send(
                    Msg::ApiResult{.token = std::move(token),
                                   .action = state::Action::WorkspacesLoaded{.session = session,
                                                                             .result = std::unexpected(answer.error())},
                                   .session = session});
                return;
            }
            // UserLoaded is a plain Action with no token. Only the second message carries the
            // token.
            sender.send(
                Msg::Action{.action = state::Action::UserLoaded{.session = session, .user = std::move(answer->user)}});
            sender.send(
                Msg::ApiResult{.token = std::move(token),
                               .action = state::Action::WorkspacesLoaded{.session = session,
                                                                         .result = std::move(answer->workspaces)},
                               .session = session});
        });
}

void Runtime::carry_out(const state::Effect::LoadCatalog& effect) {
    // The alias is saved as the current workspace on the calling thread before the call, whether
    // or not the catalog then loads. A failed save is only logged.
    if (auto saved = local_state::set_current_workspace(effect.alias); !saved)
        log::warn(log_target, "workspace atual não gravado: " + saved.error().outermost());
    api_call(
        effect.session,
        [alias = effect.alias](const ServiceApi& api, const api::Client& client) { return api.catalog(client, alias); },
        reply(effect.session, [alias = effect.alias, session = effect.session](auto answer) -> state::Action {
            return state::Action::CatalogLoaded{.workspace = alias, .session = session, .result = std::move(answer)};
        }));
}

// A refused change only flips the mark back; its text is not shown.
void Runtime::carry_out(const state::Effect::SetFavorite& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            // The whole effect is copied into both lambdas, so workspace, id and favorite are
            // still there when the worker runs after the effect is gone.
            return api.set_favorite(client, effect.workspace, effect.id, effect.favorite);
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            return state::Action::FavoriteSaved{.workspace = effect.workspace,
                                                .session = effect.session,
                                                .id = effect.id,
                                                .favorite = effect.favorite,
                                                .ok = answer.has_value()};
        }));
}

// A failed icon, or one that cannot be drawn, is only no icon.
void Runtime::carry_out(const state::Effect::LoadIcon& effect) {
    api_call(
        effect.session,
        [effect, connections = icon_connections_](const ServiceApi& api, const api::Client& client) {
            // Icon calls use the client shared with icon_connections_, which is captured by copy.
            return api.icon(client.sharing(connections), effect.workspace, effect.id);
        },
        [effect, services = services_](const Sender& sender, state::Answer<std::optional<api::Icon>> answer,
                                       std::optional<std::string> token) {
            std::optional<state::ItemIcon> icon;
            // The icon is set only when the call succeeded and the service returned one. A failure
            // and an empty answer both give no icon.
            if (answer && *answer) icon = services->normalise_icon(std::move(**answer));
            sender.send(Msg::ApiResult{.token = std::move(token),
                                       .action = state::Action::IconLoaded{.workspace = effect.workspace,
                                                                           .session = effect.session,
                                                                           .id = effect.id,
                                                                           .icon = std::move(icon)},
                                       .session = effect.session});
        },
        Launch::IconPool);
}

// Fetching them would call the service with a signed-out token, or resume a login from the keychain
// for a session nobody waits for.
void Runtime::drop_icons_of_ended_session() {
    // The new session is stored before the waiting jobs are dropped. A job taken between the two
    // steps then already sees a different session and skips its call. In the other order, such a
    // job would still call.
    icon_session_->store(state_.session_seq);
    icons_.drop_waiting();
}

// In the order the window shows them, so that the first screen fills first: the open sections,
// then the collapsed ones, then whatever the search hides.
void Runtime::load_icons() {
    // Jobs still waiting from an earlier pass are dropped, so the queue holds only this pass's
    // order.
    icons_.drop_waiting();
    // Items are keyed by address, so an item seen both in a section and in the full list is queued
    // only on its first sighting.
    std::unordered_set<const state::Item*> queued;
    const auto queue = [&](const state::Item& item) {
        // Items that already have an icon, or that have no icon_url, are skipped.
        if (item.icon || !item.access.icon_url || !queued.insert(&item).second) return;
        // Each load goes through carry_out, so it takes the icon pool with the current session.
        carry_out(state::Effect::LoadIcon{.workspace = state_.workspace(),
                                          .session = state_.session_seq,
                                          .id = item.access.id});
    };
    const std::vector<state::SectionView> sections = state_.sections();
    // The same sections are walked twice: the open ones on the false pass, then the collapsed
    // ones.
    for (const bool collapsed : {false, true}) {
        for (const state::SectionView& section : sections) {
            if (section.collapsed != collapsed) continue;
            for (const state::Item& item : section.items) queue(item);
        }
    }
    // Items in no shown section come last. Those already queued are skipped by the set.
    for (const auto& item : *state_.items) queue(*item);
}

// The prompt's list and the credentials window's come from the same call.
void Runtime::list_credentials(std::uint64_t session, const std::string& workspace,
                               std::function<state::Action(StoredCredentials)> answer_with) {
    // answer_with decides which action the list becomes, so one call serves both callers.
    api_call(
        session,
        [workspace](const ServiceApi& api, const api::Client& client) {
            return api.list_credentials(client, workspace);
        },
        reply(session, std::move(answer_with)));
}

void Runtime::carry_out(const state::Effect::LoadDialogCredentials& effect) {
    // The dialog's answer also carries the access_id it was opened for.
    list_credentials(effect.session, effect.workspace, [effect](StoredCredentials answer) -> state::Action {
        return state::Action::DialogCredentialsLoaded{.workspace = effect.workspace,
                                                      .session = effect.session,
                                                      .access_id = effect.access_id,
                                                      .result = std::move(answer)};
    });
}

// Success reports the very credential of the effect; the service's answer is not read.
void Runtime::carry_out(const state::Effect::SetConnectionCredential& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            return api.set_connection_credential(client, effect.workspace, effect.access_id, effect.credential.id);
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            // `saved` starts as the effect's credential and becomes the error only on failure. A
            // success for credential c therefore reports c itself.
            state::Answer<api::CredentialRef> saved = effect.credential;
            if (!answer) saved = std::unexpected(answer.error());
            return state::Action::ConnectionCredentialSaved{.workspace = effect.workspace,
                                                            .session = effect.session,
                                                            .access_id = effect.access_id,
                                                            .result = std::move(saved)};
        }));
}

void Runtime::carry_out(const state::Effect::LoadCredentials& effect) {
    // The window's answer carries no access id.
    list_credentials(effect.session, effect.workspace, [effect](StoredCredentials answer) -> state::Action {
        return state::Action::CredentialsLoaded{.workspace = effect.workspace,
                                                .session = effect.session,
                                                .result = std::move(answer)};
    });
}

void Runtime::carry_out(const state::Effect::ChangePassword& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            // A new SecretString is made from the stored password each time the operation runs.
            return api.change_credential_password(client, effect.workspace, effect.username, effect.domain,
                                                  SecretString(effect.password.view()));
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            return state::Action::ChangePasswordDone{.workspace = effect.workspace,
                                                     .session = effect.session,
                                                     .error = error_of(answer)};
        }));
}

void Runtime::carry_out(const state::Effect::ImportKey& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            return api.import_credential_key(client, effect.workspace, effect.username,
                                             SecretString(effect.private_key.view()),
                                             SecretString(effect.passphrase.view()));
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            // Importing and generating a key both report NewKeyDone, so the state handles both
            // alike.
            return state::Action::NewKeyDone{.workspace = effect.workspace,
                                             .session = effect.session,
                                             .result = std::move(answer)};
        }));
}

void Runtime::carry_out(const state::Effect::GenerateKey& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            return api.generate_credential(client, effect.workspace, effect.username);
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            return state::Action::NewKeyDone{.workspace = effect.workspace,
                                             .session = effect.session,
                                             .result = std::move(answer)};
        }));
}

void Runtime::carry_out(const state::Effect::RemoveCredential& effect) {
    api_call(
        effect.session,
        [effect](const ServiceApi& api, const api::Client& client) {
            return api.remove_credential(client, effect.workspace, effect.credential_id);
        },
        reply(effect.session, [effect](auto answer) -> state::Action {
            // Only an error, or none on success, is reported.
            return state::Action::RemoveCredentialDone{.workspace = effect.workspace,
                                                       .session = effect.session,
                                                       .error = error_of(answer)};
        }));
}

}  // namespace ombrivale::runtime
