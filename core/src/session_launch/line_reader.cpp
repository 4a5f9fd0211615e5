/*
 * Reads newline-ended lines from a descriptor through one fixed heap buffer, keeping the unread
 * bytes between calls in the range from begin_ to end_. read_line copies each piece up to the next
 * newline and refills when the buffer runs dry. The length cap and the UTF-8 check apply to the
 * whole assembled line.
 */
#include "session_launch/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error/os_error.h"
#include "text/utf8.h"

namespace ombrivale::session_launch {

LineReader::LineReader(fs::UniqueFd fd) : fd_(std::move(fd)), buffer_(new char[buffer_size]) {}

Result<bool> LineReader::fill() {
    for (;;) {
        // EINTR is retried; a return of 0 is the end of the output.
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
        // At the end of the output a partial line gathered so far is still returned.
        if (begin_ == end_ && !OMB_TRY(fill())) break;
        any = true;
        const char* start = buffer_.get() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t taken = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        // Checked before appending: with 1,048,570 bytes held and 10 more, 1,048,580 exceeds
        // 1,048,576 and the call fails.
        if (line.size() + taken > max_line_bytes) return os_error(EMSGSIZE);
        line.append(start, taken);
        begin_ += taken;
        if (newline) {
            // Skips the newline itself, so the next call starts on the following line.
            ++begin_;
            break;
        }
    }
    // `any` tells the end of the output apart from an empty line, which returns "".
    if (!any) return std::nullopt;
    if (!text::is_utf8(line)) return os_error(EILSEQ);
    return line;
}

}  // namespace ombrivale::session_launch
