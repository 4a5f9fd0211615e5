#include "remote_shell/remote_shell.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "conversation/ping_clock.h"
#include "error/os_error.h"
#include "fs/descriptor.h"
#include "local_tty/raw_mode.h"
#include "local_tty/window_size.h"
#include "platform/signal_owner.h"
#include "remote_shell/escape_filter.h"
#include "text/visible.h"
#include "variant/overloads.h"

namespace ombrivale::cli::remote_shell {
namespace {

using conversation::Outcome;
using local_tty::WindowSize;
using ombrivale::terminal::Event;
using ombrivale::terminal::Polled;
using ombrivale::terminal::TerminalSession;
using platform::SignalFlag;

// Read at most this much at once: a key press or a paste, sent at once without waiting for more.
constexpr std::size_t key_chunk_size = 4096;

constexpr std::string_view execution_frame = "terminal: frame de execução numa sessão de terminal";

// How the conversation ended, with the line shown to the user.
struct Ended {
    std::string closing;
    Outcome outcome;
};

Ended exited(const Event::Exit& exit) {
    const bool logon_failed = exit.code == "LOGON_FAILED";
    Outcome outcome;
    outcome.exit = exit.exit;
    outcome.logon_failed = logon_failed;
    if (!exit.exit && !logon_failed) outcome.reason = exit.code;
    const std::string status = exit.exit ? "Some(" + std::to_string(*exit.exit) + ")" : "None";
    return {"[sessão encerrada: " + text::visible(exit.code) + " exit=" + status + "]", std::move(outcome)};
}

Ended disconnected_locally() { return {"[desconectado pelo escape local]", {}}; }

Ended closed_by_gateway() { return {"[conexão encerrada pelo gateway]", {}}; }

// A send that found the gateway closed is its close, which the poll before it read right behind
// the output: the conversation ends as when a poll reports it.
Result<std::optional<Ended>> unless_closed(Result<std::optional<Ended>> step) {
    if (!step && step.error().is<ombrivale::terminal::GatewayClosed>()) return closed_by_gateway();
    return step;
}

// Keys read while a send waits, kept to go out after it. A gateway that stops reading holds a
// send for up to its limit; beyond this much, the keyboard is left unread until the send ends.
constexpr std::size_t most_typed_ahead = 16u << 20;

// The running conversation: everything the loop reads between two polls.
class Conversation {
public:
    // While a send waits, the keyboard is still read: the escape, or the end of input, ends the
    // conversation even when the gateway has stopped reading.
    Conversation(TerminalSession& session, SignalFlag& window_changed, WindowSize size,
                 const terminal_access::ReportContext& report)
        : session_(session), window_changed_(window_changed), size_(size), report_(report) {
        session_.give_up_sends_when([this] { return ended_while_sending(); });
    }
    ~Conversation() { session_.give_up_sends_when({}); }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    Result<Ended> converse() {
        Result<Ended> ended = talk();
        if (!ended && ended_while_sending_) ended = std::move(*ended_while_sending_);
        if (ended) ended->outcome.output_seen = output_seen_;
        return ended;
    }

private:
    Result<Ended> talk() {
        for (;;) {
            const Polled polled = OMB_TRY(session_.poll());
            std::optional<Ended> ended = OMB_TRY(handle(polled));
            if (!ended) ended = OMB_TRY(unless_closed(housekeeping()));
            if (ended) return std::move(*ended);
        }
    }

    Result<std::optional<Ended>> handle(const Polled& polled) {
        using Next = Result<std::optional<Ended>>;
        return std::visit(Overloads{
                              [&](const Event& event) -> Next { return handle(event); },
                              [](const Polled::Idle&) -> Next { return std::nullopt; },
                              [](const Polled::Closed&) -> Next { return closed_by_gateway(); },
                          },
                          polled.value);
    }

    Result<std::optional<Ended>> handle(const Event& event) {
        using Next = Result<std::optional<Ended>>;
        return std::visit(Overloads{
                              [&](const Event::Stdout& output) -> Next {
                                  if (!output_seen_) terminal_access::report_accepted(report_);
                                  // Straight to the descriptor, so the output shows as it arrives.
                                  OMB_TRY(fs::write_all(STDOUT_FILENO, output.bytes));
                                  output_seen_ = true;
                                  return std::nullopt;
                              },
                              [](const Event::Exit& exit) -> Next { return exited(exit); },
                              [](const Event::Stderr&) -> Next { return fail(std::string(execution_frame)); },
                              [](const Event::ExecConfirmed&) -> Next { return fail(std::string(execution_frame)); },
                          },
                          event.value);
    }

    Result<std::optional<Ended>> housekeeping() {
        OMB_TRY(follow_window_size());
        std::optional<Ended> ended = OMB_TRY(forward_keys());
        if (ended) return ended;
        if (ping_clock_.due()) {
            OMB_TRY(session_.ping());
            ping_clock_.restart();
        }
        return std::nullopt;
    }

    Result<void> follow_window_size() {
        if (!window_changed_.take()) return {};
        const WindowSize now = local_tty::window_size(STDOUT_FILENO).value_or(WindowSize{});
        if (now == size_) return {};
        OMB_TRY(session_.resize(now.cols, now.rows));
        size_ = now;
        return {};
    }

    // Everything typed so far, without waiting for more; keys read while a send waited go first.
    Result<std::optional<Ended>> forward_keys() {
        for (;;) {
            if (!typed_ahead_.empty()) {
                const std::vector<unsigned char> keys = std::exchange(typed_ahead_, {});
                OMB_TRY(session_.write_data(keys));
                continue;
            }
            if (!OMB_TRY(keys_waiting())) return std::nullopt;
            std::optional<Ended> ended = OMB_TRY(read_keys());
            if (ended) return ended;
        }
    }

    // One read of the keyboard through the escape filter; the keys to send join `typed_ahead_`.
    Result<std::optional<Ended>> read_keys() {
        std::array<unsigned char, key_chunk_size> keys;
        ssize_t got;
        do {
            got = ::read(STDIN_FILENO, keys.data(), keys.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) return os_error(errno, "ler stdin");
        if (got == 0) return disconnected_locally();
        const EscapeResult result = escape_.feed(std::span(keys.data(), static_cast<std::size_t>(got)));
        if (std::holds_alternative<EscapeResult::Disconnect>(result.value)) return disconnected_locally();
        if (const auto* send = std::get_if<EscapeResult::Send>(&result.value))
            typed_ahead_.insert(typed_ahead_.end(), send->bytes.begin(), send->bytes.end());
        return std::nullopt;
    }

    // Asked while a send waits: reads what was typed meanwhile, and gives the send up when that
    // ends the conversation (the escape, the end of input, or a keyboard that fails).
    bool ended_while_sending() {
        Result<std::optional<Ended>> read = read_typed_ahead();
        if (read && !*read) return false;
        if (read)
            ended_while_sending_ = std::move(**read);
        else
            ended_while_sending_ = std::unexpected(std::move(read).error());
        return true;
    }

    // Everything typed so far, kept for later, up to the bound.
    Result<std::optional<Ended>> read_typed_ahead() {
        while (typed_ahead_.size() < most_typed_ahead && OMB_TRY(keys_waiting())) {
            std::optional<Ended> ended = OMB_TRY(read_keys());
            if (ended) return ended;
        }
        return std::nullopt;
    }

    static Result<bool> keys_waiting() {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 0);
        if (ready < 0 && errno == EINTR) return false;
        if (ready < 0) return os_error(errno);
        return ready > 0;
    }

    TerminalSession& session_;
    SignalFlag& window_changed_;
    WindowSize size_;
    const terminal_access::ReportContext& report_;
    EscapeFilter escape_;
    std::vector<unsigned char> typed_ahead_;
    std::optional<Result<Ended>> ended_while_sending_;  // why a send was given up
    conversation::PingClock ping_clock_;
    bool output_seen_ = false;
};

}  // namespace

Result<Outcome> run(TerminalSession session, const std::string& term, const std::string& sealed_credential,
                    const std::string& access_name, const terminal_access::ReportContext& report, std::ostream& out) {
    const WindowSize size = local_tty::window_size(STDOUT_FILENO).value_or(WindowSize{});
    OMB_TRY(session.open({term, sealed_credential, std::nullopt, size.cols, size.rows, false}));
    out << "conectado a '" << text::visible(access_name) << "'. Escape: Enter, ~, . para sair.\r\n" << std::flush;

    SignalFlag window_changed(SIGWINCH);
    local_tty::RawMode raw = OMB_TRY(local_tty::RawMode::enter(STDIN_FILENO, local_tty::RawOutput::Untranslated));
    Conversation conversation(session, window_changed, size, report);
    Result<Ended> ended = conversation.converse();
    raw.restore();
    if (ended) out << "\r\n" << ended->closing << '\n' << std::flush;
    std::move(session).close();
    if (!ended) return fail(std::move(ended).error());
    return std::move(ended->outcome);
}

}  // namespace ombrivale::cli::remote_shell
