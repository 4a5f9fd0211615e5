/*
 * Opens a desktop or application access by launching the session program in rounds. run takes the
 * first logon: the stored credential, or a prompt when on a terminal. Each round launches and
 * classifies the first reply, and next_logon turns that into success, a failure, or a new typed
 * logon for the next round. One StoreOffer shared by all rounds asks the service whether saving is
 * possible at most once, and only when a prompt is shown.
 */
#include "connect/rdp.h"

#include <optional>
#include <utility>
#include <variant>

#include "connect/labels.h"
#include "connect/stored_credential.h"
#include "prompt/prompt.h"
#include "secret/secret.h"
#include "session_launch/launch.h"
#include "session_launch/outcome.h"
#include "text/visible.h"
#include "variant/overloads.h"

namespace ombrivale::cli::rdp {
namespace {

using api::connection::Logon;
using session_launch::SessionOutcome;
using session_launch::WindowIdentity;

// Whether saving may be offered, asked of the service only once a prompt needs it, and then once.
class StoreOffer {
public:
    StoreOffer(const api::Client& client, std::string_view workspace) : client_(client), workspace_(workspace) {}
    // The first call asks the service and caches the answer, so repeated prompts across rounds
    // cost a single request.
    bool get() {
        if (!known_) known_ = store_available(client_, workspace_);
        return *known_;
    }

private:
    const api::Client& client_;
    // A view: the workspace string given to the constructor must outlive the offer.
    std::string_view workspace_;
    std::optional<bool> known_;
};

// What a round needs beyond the logon.
struct Round {
    const Config& config;
    const platform::Services& services;
    const std::string& workspace;
    const api::Access& access;
    bool stdin_is_tty;
    StoreOffer& offer;
    std::ostream& out;
    std::ostream& err;
};

// The stored credential wins even on a terminal. Without one, a run with no terminal fails at once
// instead of waiting for input.
Result<Logon> initial_logon(const Round& round) {
    if (round.access.credential) return Logon{Logon::Stored{round.access.credential->id}};
    if (!round.stdin_is_tty) return fail(no_credential_in_use(round.access.name));
    return prompt({.offer_store = round.offer.get()});
}

// Who the session program was asked to log on as: the prompt starts from it after a refusal.
std::string refused_identity(const Logon& logon, const api::Access& access) {
    // A typed logon names itself; otherwise the access's credential is named. With neither, the
    // prompt starts empty.
    if (const auto* typed = std::get_if<Logon::Typed>(&logon.value))
        return identity_label(typed->username, typed->domain);
    if (access.credential) return identity_label(access.credential->username, access.credential->domain);
    return "";
}

Result<SessionOutcome> launch_round(const Round& round, const Logon& logon,
                                    const std::optional<WindowIdentity>& window) {
    // Our end of its output closes when this goes out of scope; the program runs on regardless.
    auto launched = OMB_TRY(session_launch::launch(*round.services.session_program, round.config,
                                                   {.workspace = round.workspace, .connection = round.access.id},
                                                   window, logon, *round.services.keychain));
    // Only the first reply is classified. The session program keeps running after it.
    return session_launch::classify(std::move(launched.first_reply));
}

// Nothing once the session is open; else the logon of the next round, or why there is none.
Result<std::optional<Logon>> next_logon(const SessionOutcome& outcome, const Round& round, const Logon& current) {
    using Next = Result<std::optional<Logon>>;
    return std::visit(
        Overloads{
            [&](const SessionOutcome::Opened&) -> Next {
                round.out << "Sessão aberta: " << text::visible(round.access.name) << '\n' << std::flush;
                return std::nullopt;
            },
            [&](const SessionOutcome::CredentialRejected&) -> Next {
                // Without a terminal a refusal ends the run. With one, the prompt starts from the
                // refused identity and asks about updating rather than saving.
                if (!round.stdin_is_tty) return fail("O servidor recusou a credencial.");
                round.err << "O servidor recusou a credencial.\n" << std::flush;
                return OMB_TRY(prompt({.initial_user = refused_identity(current, round.access),
                                       .retry = true,
                                       .offer_store = round.offer.get()}));
            },
            [&](const SessionOutcome::CredentialNotFound&) -> Next {
                // Without a terminal, a credential that no longer exists ends the run. With one, a
                // fresh prompt starts empty.
                if (!round.stdin_is_tty)
                    return fail(
                        "A credencial guardada não existe mais: guarde outra com `ombrivale credential set`, ou rode "
                        "num terminal para digitá-la.");
                round.err << "A credencial guardada não existe mais.\n" << std::flush;
                return OMB_TRY(prompt({.offer_store = round.offer.get()}));
            },
            [&](const SessionOutcome::CredentialRequired&) -> Next { return fail("A conexão caiu: conecte de novo."); },
            [&](const SessionOutcome::Failed& failed) -> Next { return fail(text::visible(failed.message)); },
        },
        outcome.value);
}

}  // namespace

Result<Logon> prompt(const CredentialQuestion& question) {
    const std::string user = OMB_TRY(ombrivale::prompt::input("Usuário (DOMÍNIO\\usuário)", question.initial_user));
    SecretString password = OMB_TRY(ombrivale::prompt::password("Senha de " + user));
    bool store = false;
    if (question.offer_store)
        store = OMB_TRY(
            ombrivale::prompt::confirm(question.retry ? "Atualizar a credencial guardada?" : "Guardar esta credencial?",
                                       std::nullopt));
    // A missing domain becomes an empty string, so ana gives username ana and domain "". The split
    // happens after the password and confirmation have been asked.
    const TypedIdentity identity = split_identity(user);
    return Logon{Logon::Typed{.username = std::string(identity.username),
                              .domain = std::string(identity.domain.value_or("")),
                              .password = std::move(password),
                              .store = store}};
}

Result<int> run(const Config& config, const platform::Services& services, const api::Client& client,
                const std::string& workspace, const api::Access& access, bool stdin_is_tty, std::ostream& out,
                std::ostream& err) {
    StoreOffer offer(client, workspace);
    const Round round{config, services, workspace, access, stdin_is_tty, offer, out, err};
    Logon logon = OMB_TRY(initial_logon(round));
    // Computed once and reused by every round.
    const std::optional<WindowIdentity> window = WindowIdentity::make(access.type, access.name, std::nullopt);
    // Each round replaces the logon with the next one. The loop ends only with status 0 when the
    // session opens, or with an error from a launch or a prompt.
    for (;;) {
        const SessionOutcome outcome = OMB_TRY(launch_round(round, logon, window));
        std::optional<Logon> next = OMB_TRY(next_logon(outcome, round, logon));
        if (!next) return 0;
        logon = std::move(*next);
    }
}

}  // namespace ombrivale::cli::rdp
