#pragma once

// What every reader target checks beyond the sanitizers: a refusal names a place inside the input,
// and a record written back as JSON reads back equal.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ombrivale::fuzz {

[[noreturn]] inline void broken(const char* invariant, std::string_view detail) {
    std::fprintf(stderr, "invariant broken: %s: %.*s\n", invariant, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// " at line L column C" must end the message, L and C pointing inside the input: a column runs at
// most to the end of its line.
inline void check_position(std::string_view input, const std::string& message) {
    const std::size_t at = message.rfind(" at line ");
    const std::size_t column_at = message.rfind(" column ");
    if (at == std::string::npos || column_at == std::string::npos || column_at < at) broken("position suffix", message);
    char* end = nullptr;
    const unsigned long line = std::strtoul(message.c_str() + at + 9, &end, 10);
    if (end != message.c_str() + column_at) broken("line number", message);
    const unsigned long column = std::strtoul(message.c_str() + column_at + 8, &end, 10);
    if (*end != '\0' || line == 0) broken("column number", message);

    std::size_t line_start = 0;
    for (unsigned long l = 1; l < line; ++l) {
        line_start = input.find('\n', line_start);
        if (line_start == std::string_view::npos) broken("line beyond the input", message);
        ++line_start;
    }
    const std::size_t line_end = std::min(input.find('\n', line_start), input.size());
    if (column > line_end - line_start) broken("column beyond its line", message);
}

// Reads `input` with `read` (a reader of JSON text giving a Result); a failure must be placed, and
// a record, written back with `write`, must read back as `expected(record)`.
template <class Read, class Write, class Expected>
void check_round_trip(std::string_view input, Read read, Write write, Expected expected) {
    const auto first = read(input);
    if (!first) {
        check_position(input, first.error().what());
        return;
    }
    const std::string written = write(*first);
    const auto again = read(written);
    if (!again) broken("written record unreadable", again.error().what());
    if (!(*again == expected(*first))) broken("written record reads differently", written);
}

template <class Read, class Write>
void check_round_trip(std::string_view input, Read read, Write write) {
    check_round_trip(input, read, write, [](const auto& record) { return record; });
}

}  // namespace ombrivale::fuzz
