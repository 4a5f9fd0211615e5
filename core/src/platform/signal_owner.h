#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "error/error.h"

// The one owner of the process's signals. Each program sets it up once, at the start of `main`;
// from then on the signals that end a program from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and
// the window changes reach the owner's own thread, never a handler of anyone else's. What must not
// be cut short, the terminal's raw mode and the conversations ask the owner for what they need,
// where each of them used to install handlers of its own and put back the ones it found: those
// could not be combined, as one put back what another had installed meanwhile.
//
// Without an owner (a test that runs this code in its own process) the requests below are taken
// and nothing comes of them: the signals keep their default handling.
namespace ombrivale::platform {

// How the owner receives the signals.
enum class SignalReception {
    // Blocked in every thread from the start and waited for by the owner's thread (sigwait), so no
    // call of any thread is ever cut short by one. For a program that starts its children only
    // through `ChildStart`, which unblocks them in the child: the window changes are taken too.
    waited,
    // Caught by a handler, on whatever thread, that hands them to the owner's thread over a pipe.
    // For a program whose libraries start children of their own (Qt opening a web page through
    // xdg-open), which would otherwise inherit the blocked signals.
    caught,
};

// Sets the owner up; once, before the program starts any other thread. A signal the program was
// started with ignored (under nohup, or as a background job) stays ignored. Until something asks to
// hold them, the ending signals end the program as they would have without an owner, after the
// terminal is put back (`BeforeSignalEnd`).
Result<void> own_signals(SignalReception reception);

// While one lives, a signal that would end the program waits, and ends it once the last hold is
// over. Whoever sent it is told once on standard error that the program is saving its renewed
// session, and that another one ends it at once; another one does (a hang-up excepted). Holds may
// overlap, and end on any thread, in any order.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(SignalHold&& other) noexcept : holding_(std::exchange(other.holding_, false)) {}
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
    SignalHold& operator=(SignalHold&&) = delete;

private:
    bool holding_ = true;
};

// While one lives, its action runs on the owner's thread right before a signal ends the program:
// it puts back what must not outlive the program (the terminal's settings).
class BeforeSignalEnd {
public:
    explicit BeforeSignalEnd(std::function<void()> action);
    ~BeforeSignalEnd();
    BeforeSignalEnd(BeforeSignalEnd&& other) noexcept = default;
    BeforeSignalEnd(const BeforeSignalEnd&) = delete;
    BeforeSignalEnd& operator=(const BeforeSignalEnd&) = delete;
    BeforeSignalEnd& operator=(BeforeSignalEnd&&) = delete;

private:
    // Where the owner finds it, wherever this value moves.
    std::unique_ptr<const std::function<void()>> action_;
};

// While one lives, its signal no longer ends the program but raises this flag, which a conversation
// loop reads between its steps: SIGWINCH for a window change, SIGINT for an interrupt the loop ends
// in its own way. One flag per signal at a time.
class SignalFlag {
public:
    explicit SignalFlag(int signal);
    ~SignalFlag();
    SignalFlag(const SignalFlag&) = delete;
    SignalFlag& operator=(const SignalFlag&) = delete;

    bool raised() const { return raised_.load(); }
    // Whether the signal came since the last call; clears the flag in the same atomic step.
    bool take() { return raised_.exchange(false); }

private:
    int signal_;
    std::atomic<bool> raised_{false};
};

}  // namespace ombrivale::platform
