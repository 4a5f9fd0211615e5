#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "identity/token_rotation.h"

namespace ombrivale::identity {
namespace {

std::atomic<int> handled{0};
extern "C" void count_handled(int) { handled.fetch_add(1); }

struct sigaction handling_of(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now;
}

// A thread that was there before the rotation began, so it blocks none of the signals (a new thread
// takes the mask of the one that makes it), as a program's reader of standard input or a library's
// worker: told to, it sends the signals to the whole process, which the kernel hands to it.
class OtherThread {
public:
    explicit OtherThread(std::vector<int> signals)
        : thread_([this, signals = std::move(signals)] {
              go_.wait();
              for (const int signal : signals) ::kill(::getpid(), signal);
          }) {}

    void send_and_end() {
        go_.count_down();
        thread_.join();
    }

private:
    std::latch go_{1};
    std::thread thread_;
};

// The process survives until the rotation is over and then ends by the signal.
TEST(TokenRotation, ASignalToTheProcessWaitsOnAnyThreadAndEndsItAfterwards) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        EXPECT_EXIT(
            {
                OtherThread other({signal});
                auto rotation = TokenRotation::begin();
                if (!rotation) std::_Exit(1);
                other.send_and_end();
                std::fputs("still here\n", stderr);
                std::fflush(stderr);
            },
            ::testing::KilledBySignal(signal), "still here");
    }
}

// The program's own handling comes back as it was: a handler of its own runs for what waited; an
// ignored signal stays ignored.
TEST(TokenRotation, TheProgramsOwnHandlingComesBackAndSeesWhatWaited) {
    // In a process of its own, whose only other thread is the test's.
    EXPECT_EXIT(
        {
            struct sigaction counting {};
            counting.sa_handler = count_handled;
            sigemptyset(&counting.sa_mask);
            struct sigaction ignoring {};
            ignoring.sa_handler = SIG_IGN;
            ::sigaction(SIGHUP, &counting, nullptr);
            ::sigaction(SIGINT, &ignoring, nullptr);
            int while_held = -1;
            {
                OtherThread other({SIGHUP, SIGINT});
                auto rotation = TokenRotation::begin();
                if (!rotation) std::_Exit(1);
                other.send_and_end();
                ::raise(SIGHUP);
                while_held = handled.load();
            }
            // Once for the signal the other thread noted, once for the one that waited on this one.
            const bool ok = while_held == 0 && handled.load() == 2 && handling_of(SIGHUP).sa_handler == count_handled &&
                            handling_of(SIGINT).sa_handler == SIG_IGN;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program on its way out starts no rotation and waits for the ones under way.
TEST(TokenRotation, ClosingRefusesNewRotationsAndWaitsForThoseUnderWay) {
    // Closing is for good: only a process of its own may try it.
    EXPECT_EXIT(
        {
            std::latch begun(1);
            std::latch go_on(1);
            std::thread rotating([&] {
                auto rotation = TokenRotation::begin();
                begun.count_down();
                go_on.wait();
            });
            begun.wait();
            const bool closed_at_once = close_token_rotations(std::chrono::milliseconds(0));
            const auto refused = TokenRotation::begin();
            go_on.count_down();
            rotating.join();
            const bool closed = close_token_rotations(std::chrono::minutes(1));
            std::_Exit(!closed_at_once && !refused &&
                               refused.error().what() == "o programa está fechando: a sessão não é renovada agora" &&
                               closed
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ombrivale::identity
