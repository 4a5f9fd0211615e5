#include "session_launch/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace ombrivale::session_launch {

namespace {

std::unexpected<Error> os_error(int code) { return fail(std::error_code(code, std::generic_category()).message()); }

std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequence_length(lead);
        if (length == 0 || length > text.size() - i) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            unsigned char low = 0x80;
            unsigned char high = 0xbf;
            if (k == 1 && lead == 0xe0) low = 0xa0;
            if (k == 1 && lead == 0xed) high = 0x9f;
            if (k == 1 && lead == 0xf0) low = 0x90;
            if (k == 1 && lead == 0xf4) high = 0x8f;
            if (next < low || next > high) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

LineReader::LineReader(UniqueFd fd) : fd_(std::move(fd)), buffer_(new char[buffer_size]) {}

Result<bool> LineReader::fill() {
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer_.get(), buffer_size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        return n > 0;
    }
}

Result<std::optional<std::string>> LineReader::read_line() {
    std::string line;
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !OMB_TRY(fill())) break;
        any = true;
        const char* start = buffer_.get() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t taken = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        if (line.size() + taken > max_line_bytes) return os_error(EMSGSIZE);
        line.append(start, taken);
        begin_ += taken;
        if (newline) {
            ++begin_;
            break;
        }
    }
    if (!any) return std::nullopt;
    if (!is_utf8(line)) return os_error(EILSEQ);
    return line;
}

}  // namespace ombrivale::session_launch
