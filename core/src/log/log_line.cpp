#include "log/log_line.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdint>

#include "text/utf8.h"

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

// C0, DEL and C1: every code point a terminal may act on instead of showing.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code point of a well-formed sequence; longer sequences than two bytes hold no control
// character, so they all stand for U+0800 here.
char32_t short_code_point(std::string_view sequence) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[k])); };
    if (sequence.size() == 1) return byte(0);
    if (sequence.size() == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    return 0x800;
}

// Builds one line of at most `max_line_bytes`. Messages and fields carry text from outside (a
// provider's error description, a server's message), so their control characters are written as
// visible escapes: they can neither end the line early to forge the next one nor drive the terminal
// that shows the log. Bytes that are not UTF-8 become U+FFFD, keeping the file UTF-8 text. A line
// that does not fit is cut at a character boundary and ends in "…".
class LineBuilder {
public:
    explicit LineBuilder(std::string start) : line_(std::move(start)), mark_fits_at_(line_.size()) {}

    void append(std::string_view plain) { add(plain); }

    void append_visible(std::string_view text) {
        for (std::size_t at = 0; at < text.size() && !cut_;) {
            const int length = text::utf8_sequence_length(text, at);
            if (length < 0) {
                add("\uFFFD");
                at += static_cast<std::size_t>(-length);
                continue;
            }
            const std::string_view sequence = text.substr(at, static_cast<std::size_t>(length));
            const char32_t c = short_code_point(sequence);
            if (c == '\n') add("\\n");
            else if (c == '\r') add("\\r");
            else if (c == '\t') add("\\t");
            else if (is_control(c)) add(fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c)));
            else add(sequence);
            at += sequence.size();
        }
    }

    std::string finish() && {
        line_ += '\n';
        return std::move(line_);
    }

private:
    static constexpr std::size_t budget = max_line_bytes - 1;  // the line feed always fits

    void add(std::string_view unit) {
        if (cut_) return;
        if (line_.size() + unit.size() > budget) {
            line_.resize(mark_fits_at_);
            line_ += cut_mark;
            cut_ = true;
            return;
        }
        line_ += unit;
        if (line_.size() + cut_mark.size() <= budget) mark_fits_at_ = line_.size();
    }

    std::string line_;
    // The length of the line at the last character boundary where the cut mark still fits.
    std::size_t mark_fits_at_;
    bool cut_ = false;
};

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point time, log::Level level, std::string_view target,
                            std::string_view message, std::initializer_list<log::Field> fields) {
    auto micros = std::chrono::floor<std::chrono::microseconds>(time);
    auto seconds = std::chrono::floor<std::chrono::seconds>(micros);
    auto fraction = (micros - seconds).count();
    LineBuilder line(fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z {} {}: ", seconds, fraction, level_word(level), target));
    line.append_visible(message);
    for (const auto& [name, value] : fields) {
        line.append(" ");
        line.append_visible(name);
        line.append("=");
        line.append_visible(value);
    }
    return std::move(line).finish();
}

}  // namespace ombrivale
