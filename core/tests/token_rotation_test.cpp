#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "identity/token_rotation.h"
#include "platform/signal_owner.h"
#include "support/log_capture.h"
#include "support/wait.h"

// Each test runs in a child process of its own: the owner of the signals is set up once per
// process, and closing the rotations is for good.
namespace ombrivale::identity {
namespace {

using testing::give_up_after;
using testing::wait_until;

// What the test's child writes for the parent to match, on the standard error the child was given.
int said = -1;
// The child's own standard error, which it reads back: the owner tells of a held signal there.
int told = -1;

// The signals owned as the command-line program owns them.
void own_signals_in_child() {
    said = ::dup(STDERR_FILENO);
    int ends[2];
    if (said < 0 || ::pipe2(ends, O_CLOEXEC) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) std::_Exit(3);
    ::close(ends[1]);
    told = ends[0];
    if (!platform::own_signals(platform::SignalReception::waited)) std::_Exit(3);
}

void say(std::string_view line) { [[maybe_unused]] const auto written = ::write(said, line.data(), line.size()); }

// Whether the owner said it holds a signal, before a test would give up.
bool held_signal_told() {
    std::string text;
    const auto give_up = std::chrono::steady_clock::now() + give_up_after;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        pollfd readable{.fd = told, .events = POLLIN, .revents = 0};
        char chunk[256];
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) return false;
        const ssize_t got = ::read(told, chunk, sizeof chunk);
        if (got <= 0) return false;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text.starts_with("Aguarde: salvando a sessão renovada antes de sair.");
}

TokenRotation begun() {
    auto rotation = TokenRotation::begin();
    if (!rotation) std::_Exit(4);
    return std::move(*rotation);
}

// A signal that arrives while rotations are under way waits for the last of them, however they
// overlap, on whichever threads they begin and end, and in whatever order; then it ends the
// program as it would have.
TEST(TokenRotation, ASignalWaitsForTheLastOfOverlappingRotationsAndThenEndsTheProgram) {
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        EXPECT_EXIT(
            {
                own_signals_in_child();
                std::optional<TokenRotation> first;
                std::thread([&] { first.emplace(begun()); }).join();
                std::optional<TokenRotation> second = begun();
                // The first one ends first, on another thread than its own.
                first.reset();
                ::kill(::getpid(), signal);
                if (!held_signal_told()) std::_Exit(1);
                say("still here\n");
                std::thread([&] { second.reset(); }).join();
                std::_Exit(2);
            },
            ::testing::KilledBySignal(signal), "still here");
    }
}

// A user who would rather not wait sends the signal again, and the program ends at once.
TEST(TokenRotation, ASecondSignalEndsTheProgramAtOnce) {
    EXPECT_EXIT(
        {
            own_signals_in_child();
            const TokenRotation rotation = begun();
            ::kill(::getpid(), SIGINT);
            if (!held_signal_told()) std::_Exit(1);
            say("still here\n");
            ::kill(::getpid(), SIGTERM);
            wait_until([] { return false; });
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGTERM), "still here");
}

// Moving a rotation that was already moved from leaves nothing under way.
TEST(TokenRotation, AMovedFromRotationStaysEnded) {
    EXPECT_EXIT(
        {
            {
                TokenRotation rotation = begun();
                TokenRotation moved(std::move(rotation));
                TokenRotation moved_again(std::move(rotation));
            }
            std::_Exit(close_token_rotations(std::chrono::milliseconds(0)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program on its way out starts no rotation and waits for the ones under way: the rotation here
// ends only once the close waits for it.
TEST(TokenRotation, ClosingRefusesNewRotationsAndWaitsForThoseUnderWay) {
    EXPECT_EXIT(
        {
            testing::LogCapture& log = testing::LogCapture::instance();
            std::atomic<bool> ended = false;
            std::optional<std::string> refusal;
            std::thread rotating([&, rotation = std::optional(begun())]() mutable {
                const bool waited_for = wait_until([&] {
                    const auto lines = log.lines();
                    return std::ranges::count(lines,
                                              "INFO ombrivale_core::identity: aguardando a renovação da sessão em "
                                              "curso antes de sair") == 1;
                });
                const auto refused = TokenRotation::begin();
                if (!refused) refusal = refused.error().what();
                ended = waited_for;
                rotation.reset();
            });
            const bool closed = close_token_rotations(give_up_after);
            const bool ended_before_the_close_returned = ended;
            rotating.join();
            std::_Exit(closed && ended_before_the_close_returned &&
                               refusal == "o programa está fechando: a sessão não é renovada agora"
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ombrivale::identity
