#include "execution/execution.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "conversation/ping_clock.h"
#include "conversation/remote_term.h"
#include "execution/stdin_queue.h"
#include "fs/descriptor.h"
#include "platform/signal_owner.h"
#include "variant/overloads.h"

namespace ombrivale::cli::execution {
namespace {

using conversation::Outcome;
using ombrivale::terminal::Event;
using ombrivale::terminal::Polled;
using ombrivale::terminal::TerminalSession;
using platform::SignalFlag;

// Chunks of standard input read ahead of the agent: enough to keep frames going out back to back.
constexpr std::size_t stdin_queue_capacity = 16;
// After a quiet poll, how long standard input may be forwarded before the loop looks at the
// channel again (pings to answer, output to copy). A quiet poll waits its whole period unless
// input was already waiting, so this share decides how fast input goes to a command that is silent.
constexpr std::chrono::milliseconds quiet_forwarding_slice{50};

constexpr int interrupted_status = 130;

constexpr std::string_view closed_early = "O canal fechou antes do fim da execução.";

// A send that found the gateway closed is its close, which the poll before it read right behind
// the output: the execution ends as when a poll reports it.
Result<void> unless_closed(Result<void> sent) {
    if (!sent && sent.error().is<ombrivale::terminal::GatewayClosed>()) return fail(std::string(closed_early));
    return sent;
}

Outcome interrupted(bool output_seen) {
    Outcome outcome;
    outcome.exit = interrupted_status;
    outcome.output_seen = output_seen;
    return outcome;
}

// How much standard input one turn of the loop forwards.
struct Forwarding {
    std::size_t max_chunks;
    std::chrono::steady_clock::time_point until;
};

// After inbound traffic, input and output take turns frame by frame, so neither side of a command
// that echoes its input waits on the other.
Forwarding one_chunk() { return {1, std::chrono::steady_clock::time_point::max()}; }
Forwarding quiet_slice() { return {SIZE_MAX, std::chrono::steady_clock::now() + quiet_forwarding_slice}; }

class Execution {
public:
    // Ctrl-C also ends a send that waits for a gateway which stopped reading.
    Execution(TerminalSession& session, SignalFlag& interrupt, const terminal_access::ReportContext& report)
        : session_(session), interrupt_(interrupt), report_(report) {
        session_.give_up_sends_when([this] {
            gave_up_ = interrupt_.raised();
            return gave_up_;
        });
    }

    ~Execution() {
        session_.give_up_sends_when({});
        if (input_) input_->stop_listening();
    }
    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    Result<Outcome> converse() {
        Result<Outcome> outcome = talk();
        if (!outcome && gave_up_) return interrupted(output_seen_);
        return outcome;
    }

private:
    // An interrupt is looked at before the first poll and then at the end of every turn, so an
    // event that arrived with it (the command's exit, say) is handled first.
    Result<Outcome> talk() {
        if (interrupt_.raised()) return interrupted(output_seen_);
        for (;;) {
            const Polled polled = OMB_TRY(session_.poll(poll_wait()));
            auto turn = OMB_TRY(handle(polled));
            if (auto* ended = std::get_if<Outcome>(&turn)) return std::move(*ended);
            OMB_TRY(unless_closed(forward_input(std::get<Forwarding>(turn))));
            if (ping_clock_.due()) {
                OMB_TRY(unless_closed(session_.ping()));
                ping_clock_.restart();
            }
            if (interrupt_.raised()) return interrupted(output_seen_);
        }
    }

    // The end of the conversation, or how much input to forward before the next poll.
    using Turn = std::variant<Outcome, Forwarding>;

    Result<Turn> handle(const Polled& polled) {
        return std::visit(Overloads{
                              [&](const Event& event) -> Result<Turn> { return handle(event); },
                              [](const Polled::Idle&) -> Result<Turn> { return quiet_slice(); },
                              [](const Polled::Closed&) -> Result<Turn> { return fail(std::string(closed_early)); },
                          },
                          polled.value);
    }

    Result<Turn> handle(const Event& event) {
        using Next = Result<Turn>;
        return std::visit(Overloads{
                              [&](const Event::Stdout& output) -> Next { return copy(output.bytes, STDOUT_FILENO); },
                              [&](const Event::Stderr& output) -> Next { return copy(output.bytes, STDERR_FILENO); },
                              [&](const Event::ExecConfirmed&) -> Next { return confirm(); },
                              [&](const Event::Exit& exit) -> Next { return exited(exit); },
                          },
                          event.value);
    }

    Result<Turn> copy(std::span<const unsigned char> bytes, int fd) {
        OMB_TRY(require_confirmation());
        if (!output_seen_) terminal_access::report_accepted(report_);
        // Straight to the descriptor, so the output shows as it arrives.
        OMB_TRY(fs::write_all(fd, bytes));
        output_seen_ = true;
        return one_chunk();
    }

    // Standard input is read only from here on: an agent that runs no command must not get it.
    Result<Turn> confirm() {
        if (confirmed_) return fail("execução: confirmação repetida");
        auto queue = std::make_shared<StdinQueue>(stdin_queue_capacity);
        OMB_TRY(start_stdin_reader(queue));
        input_ = std::move(queue);
        confirmed_ = true;
        return one_chunk();
    }

    Result<Turn> exited(const Event::Exit& exit) {
        Outcome outcome;
        outcome.logon_failed = exit.code == "LOGON_FAILED";
        outcome.output_seen = output_seen_;
        if (exit.exit) {
            OMB_TRY(require_confirmation());
            // An exit status is the device's answer too: the logon worked.
            if (!output_seen_) terminal_access::report_accepted(report_);
            outcome.exit = exit.exit;
            outcome.output_seen = true;
        } else if (!outcome.logon_failed) {
            outcome.reason = exit.code;
        }
        return outcome;
    }

    Result<void> require_confirmation() const {
        if (!confirmed_) return fail("O agente do device não confirmou o modo execução: atualize o agente do device.");
        return {};
    }

    // Input that is already waiting is not held back by a quiet channel.
    std::chrono::milliseconds poll_wait() {
        if (input_ && input_->ready()) return std::chrono::milliseconds::zero();
        return ombrivale::terminal::poll_period;
    }

    // What standard input has ready, within the turn's share; never waits for more.
    Result<void> forward_input(const Forwarding& forwarding) {
        for (std::size_t sent = 0; input_ && sent < forwarding.max_chunks && !interrupt_.raised(); ++sent) {
            if (std::chrono::steady_clock::now() >= forwarding.until) return {};
            std::optional<StdinItem> item = input_->try_pop();
            if (!item) return {};
            if (const auto* chunk = std::get_if<StdinChunk>(&*item)) {
                OMB_TRY(session_.write_data(chunk->bytes));
                continue;
            }
            OMB_TRY(session_.stdin_eof());
            input_->stop_listening();
            input_.reset();
        }
        return {};
    }

    TerminalSession& session_;
    SignalFlag& interrupt_;
    const terminal_access::ReportContext& report_;
    std::shared_ptr<StdinQueue> input_;  // from confirmation to the end of input
    conversation::PingClock ping_clock_;
    bool confirmed_ = false;
    bool output_seen_ = false;
    bool gave_up_ = false;  // a send was given up for the interrupt, and the connection cut
};

// The interrupt is watched only while the command runs: once the conversation is over, a second
// Ctrl-C ends the program at once, even while the session is being closed.
Result<Outcome> converse(TerminalSession& session, const terminal_access::ReportContext& report) {
    SignalFlag interrupt(SIGINT);
    return Execution(session, interrupt, report).converse();
}

}  // namespace

Result<Outcome> run(TerminalSession session, const std::string& sealed_credential,
                    const terminal_access::ExecutionRequest& request, const terminal_access::ReportContext& report) {
    OMB_TRY(session.open({conversation::remote_term(), sealed_credential, request.command, 80, 24, request.tty}));
    Result<Outcome> outcome = converse(session, report);
    std::move(session).close();
    return outcome;
}

}  // namespace ombrivale::cli::execution
