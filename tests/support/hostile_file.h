#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

// What a hostile environment puts where a data file belongs, and a way to call the code that opens
// it without letting a regression hang the test run or exhaust the machine.
namespace ombrivale::testing {

struct NonRegularFile {
    const char* name;
    // Puts this kind of file at the path, which must not exist; false when that failed.
    bool (*put)(const std::filesystem::path& path);
};

// Opening a FIFO without a writer blocks; /dev/zero never ends.
inline constexpr NonRegularFile non_regular_files[] = {
    {"a FIFO", [](const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"a link to /dev/zero",
     [](const std::filesystem::path& path) {
         std::error_code ec;
         std::filesystem::create_symlink("/dev/zero", path, ec);
         return !ec;
     }},
};

// The statement of an EXPECT_EXIT: runs `check` in the death test's child under an alarm and a
// ceiling on memory, so a call that would hang or read without end fails its test within seconds.
// The child exits with 0 when `check` returns true, 1 otherwise; it reports details on stderr.
template <class Check>
[[noreturn]] void exit_within_bounds(Check check) {
    ::alarm(30);
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{2ul << 30, 2ul << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    // AddressSanitizer's shadow memory alone needs more address space than that: under it the test
    // preset's max_allocation_size_mb stops a read without end instead.
    std::_Exit(check() ? 0 : 1);
}

}  // namespace ombrivale::testing
