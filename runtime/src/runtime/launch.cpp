// Opening a remote desktop or application: a worker checks that the service still accepts this
// version, starts the session program, reports its first reply, and then follows its later lines.
#include <span>
#include <utility>

#include "i18n/i18n.h"
#include "runtime/runtime.h"
#include "session_launch/outcome.h"
#include "variant/overloads.h"
#include "version.h"

namespace ombrivale::runtime {

namespace {

using api::connection::Logon;
using session_launch::SessionOutcome;

// What a launch came to at once: the outcome for the state, and the reader of later lines only
// when the program was started; a refusal before that leaves `replies` empty.
struct Started {
    SessionOutcome outcome;
    // Present once the program runs.
    std::optional<session_launch::LineReader> replies;
};

// Refuses without starting anything when the service's minimum version is newer than
// `program_version`, with a message in `language` naming that minimum. A program that cannot start
// fails with the error's outermost message. Otherwise the first reply is classified as later lines
// are, and the reader is handed on.
Started launch_session(const Services& services, const Config& config, const std::filesystem::path& program,
                       session_launch::Destination destination,
                       const std::optional<session_launch::WindowIdentity>& window, const Logon& logon,
                       i18n::Language language) {
    if (auto minimum = services.min_version_block(config, program_version)) {
        return {.outcome = {SessionOutcome::Failed{
                    .message = i18n::t_with(language, "warnings.versionOutdated", {{"min", *minimum}})}},
                .replies = std::nullopt};
    }
    auto launched = services.launch_session(program, config, destination, window, logon);
    if (!launched)
        return {.outcome = {SessionOutcome::Failed{.message = launched.error().outermost()}}, .replies = std::nullopt};
    return {.outcome = session_launch::classify(std::move(launched->first_reply)),
            .replies = std::move(launched->replies)};
}

// Later reply lines: the credential the session settled on, or a request for another one, after
// which nothing more is read. Lines that say anything else, or cannot be read, change nothing.
struct ReplyFollower {
    Sender sender;
    std::string workspace;
    std::uint64_t session = 0;
    std::string access_id;
    // Whom the launch connected as, for a credential request.
    std::pair<std::string, std::string> identity;

    // Blocks its worker, one line at a time. Each line is classified as a reply, and only Opened
    // with a credential and CredentialRequired send anything. The loop ends on a credential
    // request or when a read yields nothing.
    void follow(session_launch::LineReader& replies) const {
        for (bool more = true; more;) {
            auto line = replies.read_line();
            // Either level of the read being empty ends the following, with no action sent.
            if (!line || !*line) return;
            more = std::visit(Overloads{
                                  [&](const SessionOutcome::Opened& opened) { return linked(opened); },
                                  [&](const SessionOutcome::CredentialRequired&) { return requested(); },
                                  [](const SessionOutcome::CredentialRejected&) { return true; },
                                  [](const SessionOutcome::CredentialNotFound&) { return true; },
                                  [](const SessionOutcome::Failed&) { return true; },
                              },
                              session_launch::classify(session_launch::read_reply(**line)).value);
        }
    }

private:
    // Each answer says whether to read on.
    bool linked(const SessionOutcome::Opened& opened) const {
        // An Opened reply without a credential sends nothing; either way reading goes on, so a
        // later line can still link one.
        if (opened.credential)
            sender.send(Msg::Action{.action = state::Action::CredentialLinked{.workspace = workspace,
                                                                              .session = session,
                                                                              .access_id = access_id,
                                                                              .credential = *opened.credential}});
        return true;
    }
    bool requested() const {
        sender.send(Msg::Action{.action = state::Action::CredentialRequested{.workspace = workspace,
                                                                             .session = session,
                                                                             .access_id = access_id,
                                                                             .username = identity.first,
                                                                             .domain = identity.second}});
        // Returning false ends follow: once another credential is asked for, no later line of this
        // program is read.
        return false;
    }
};

}  // namespace

// A stored credential: the state's choice keeps the whole credential, while the logon given to the
// program carries only its id.
void Runtime::carry_out(const state::Effect::OpenSession& effect) {
    open_session({.workspace = effect.workspace,
                  .session = effect.session,
                  .access_id = effect.access_id,
                  .choice = state::LogonChoice::Stored{.credential = effect.credential},
                  .seq = effect.seq},
                 Logon{Logon::Stored{.credential_id = effect.credential.id}});
}

// A typed logon: the choice keeps username, domain and store without the password, which is copied
// into a SecretString held only by the logon.
void Runtime::carry_out(const state::Effect::OpenSessionWithPassword& effect) {
    open_session({.workspace = effect.workspace,
                  .session = effect.session,
                  .access_id = effect.access_id,
                  .choice = state::LogonChoice::Typed{.username = effect.username,
                                                      .domain = effect.domain,
                                                      .store = effect.store},
                  .seq = effect.seq},
                 Logon{Logon::Typed{.username = effect.username,
                                    .domain = effect.domain,
                                    .password = SecretString(effect.password.view()),
                                    .store = effect.store}});
}

void Runtime::open_session(SessionToOpen opening, Logon logon) {
    // A typed password lives only in this logon, whose password wipes itself. The worker drops it as
    // soon as the program has it; a worker that never ran drops it when it lets go.
    auto held = std::make_unique<Logon>(std::move(logon));
    // Stays empty when the state has no item for this access id; the program then starts without a
    // window identity.
    std::optional<session_launch::WindowIdentity> window;
    if (const state::Item* item = state_.find_item(opening.access_id)) {
        std::optional<std::span<const unsigned char>> icon;
        if (item->icon) {
            const std::string& bytes = *item->icon->bytes;
            // The span borrows the item's icon bytes without copying them, so it is used only by
            // the make call that follows.
            icon.emplace(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        }
        window = session_launch::WindowIdentity::make(item->access.type, item->access.name, icon);
    }
    // Runs on the runtime thread when no worker could start, so the state still gets a failed
    // LaunchFinished for this seq; it captures only the sender and the opening.
    auto refused = [sender = sender_, opening](std::string why) {
        sender.send(Msg::Action{
            .action = state::Action::LaunchFinished{.session = opening.session,
                                                    .access_id = opening.access_id,
                                                    .logon = opening.choice,
                                                    .outcome = {SessionOutcome::Failed{.message = std::move(why)}},
                                                    .seq = opening.seq}});
    };
    ReplyFollower follower{.sender = sender_,
                           .workspace = opening.workspace,
                           .session = opening.session,
                           .access_id = opening.access_id,
                           .identity = opening.choice.identity()};
    background(
        [services = services_, config = config_, program = session_exe_, held = std::move(held),
         window = std::move(window), language = state_.lang, choice = opening.choice, seq = opening.seq,
         follower = std::move(follower)] {
            Started launch = launch_session(*services, config, program,
                                            {.workspace = follower.workspace, .connection = follower.access_id}, window,
                                            *held, language);
            *held = Logon{Logon::Stored{}};
            // Sent before any line is followed, so the state learns the launch's outcome before
            // any credential action that later lines cause.
            follower.sender.send(
                Msg::Action{.action = state::Action::LaunchFinished{.session = follower.session,
                                                                    .access_id = follower.access_id,
                                                                    .logon = choice,
                                                                    .outcome = std::move(launch.outcome),
                                                                    .seq = seq}});
            // Only a started program has a reader; following blocks this worker until the reader
            // runs dry or a credential is requested.
            if (launch.replies) follower.follow(*launch.replies);
        },
        std::move(refused));
}

}  // namespace ombrivale::runtime
