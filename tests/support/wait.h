#pragma once

#include <chrono>
#include <thread>

namespace ombrivale::testing {

// How long a test waits for anything (a peer's start, an answer, a prompt, a child's end) before
// it calls it a failure. It only ends a test that went wrong, however loaded the machine (a CI
// runner, the sanitizers): it never says how long something should take.
inline constexpr std::chrono::minutes give_up_after{1};

// Polls `ready` until it holds; false once the limit passed without it.
template <class Ready>
bool wait_until(Ready ready, std::chrono::milliseconds limit = give_up_after) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace ombrivale::testing
