#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace ombrivale::testing {

// The statement of an EXPECT_EXIT: runs `check` in the death test's child under an alarm and a
// ceiling on memory, so a call that would hang (opening a FIFO) or read without end (from
// /dev/zero) fails its test within seconds instead of stalling the run or exhausting the machine.
// The child exits with 0 when `check` returns true, 1 otherwise; it reports details on stderr.
template <class Check>
[[noreturn]] void exit_within_bounds(Check check) {
    ::alarm(30);
    const rlimit memory{2ul << 30, 2ul << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    std::_Exit(check() ? 0 : 1);
}

}  // namespace ombrivale::testing
