#include "log/log_line.h"

#include <fmt/format.h>

#include "text/utf8.h"
#include "text/visible.h"

namespace ombrivale {
namespace {

// The longest line written, its line feed included: an error description of megabytes sent by a
// peer would otherwise become a line of megabytes.
constexpr std::size_t max_line_bytes = 8192;
constexpr std::string_view cut_mark = "…";

std::string_view level_word(log::Level level) {
    switch (level) {
        case log::Level::Debug: return "DEBUG";
        case log::Level::Info: return " INFO";
        case log::Level::Warn: return " WARN";
        case log::Level::Error: return "ERROR";
    }
    return "ERROR";
}

// Messages and fields carry text from outside (a provider's error description, a server's
// message): shown with visible escapes, it can neither end the line early to forge the next one
// nor drive the terminal that shows the log, and bytes that are not UTF-8 keep the file text. An
// escape is never shorter than what it stands for, so no more of the text than a whole line can
// ever show is looked at.
std::string shown(std::string_view text) { return text::lossy_utf8(text::visible(text.substr(0, max_line_bytes))); }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts a line that does not fit at a character boundary and marks the cut.
void cap(std::string& line) {
    constexpr std::size_t room = max_line_bytes - 1;  // the line feed always fits
    if (line.size() <= room) return;
    std::size_t end = room - cut_mark.size();
    while (end > 0 && is_continuation_byte(line[end])) --end;
    line.resize(end);
    line += cut_mark;
}

// Worked out on the calendar rather than through the C library's broken-down time, which fmt's
// chrono formatting gives in the local time zone.
std::string utc_time(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto micros = floor<microseconds>(time);
    const auto day = floor<days>(micros);
    const year_month_day date(day);
    const hh_mm_ss clock(micros - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                            std::string_view message, std::initializer_list<log::Field> fields) {
    std::string line = fmt::format("{} {} {}: {}", utc_time(time), level_word(level), target, shown(message));
    for (const auto& [name, value] : fields)
        fmt::format_to(std::back_inserter(line), " {}={}", shown(name), shown(value));
    cap(line);
    line += '\n';
    return line;
}

}  // namespace ombrivale
