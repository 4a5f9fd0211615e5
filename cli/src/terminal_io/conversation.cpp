/*
 * Provides the TERM value announced to the remote side, and a write loop that keeps writing until
 * every byte is out or a real error occurs.
 */
#include "terminal_io/conversation.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "text/utf8.h"

namespace ombrivale::cli::terminal_io {

std::string remote_term() {
    const char* term = std::getenv("TERM");
    // An unset TERM, or one that is not valid UTF-8, falls back to xterm-256color.
    if (term == nullptr || !text::is_utf8(term)) return "xterm-256color";
    return term;
}

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal is retried; a short write advances the span, and the
        // loop sends the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(std::error_code(errno, std::generic_category()).message());
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace ombrivale::cli::terminal_io
