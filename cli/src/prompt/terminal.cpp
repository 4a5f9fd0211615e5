#include "prompt/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>  // explicit_bzero
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace ombrivale::prompt {

namespace {

constexpr int kOutput = STDERR_FILENO;
// How long the byte after an Escape may take to arrive and still belong to the same key. Terminals
// send a whole sequence at once; a person does not type that fast.
constexpr int kEscapeWaitMs = 50;

std::string os_message(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

Result<Terminal> Terminal::open() {
    if (::isatty(STDIN_FILENO)) return Terminal(STDIN_FILENO, false);
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(Error::msg("/dev/tty: " + os_message(errno)).context("Sem terminal (TTY) para perguntar"));
    return Terminal(fd, true);
}

Terminal::Terminal(Terminal&& other) noexcept : input_(other.input_), owns_input_(other.owns_input_) {
    other.owns_input_ = false;
}

Terminal::~Terminal() {
    if (owns_input_) ::close(input_);
}

Result<void> Terminal::write(std::string_view text) const {
    while (!text.empty()) {
        ssize_t n = ::write(kOutput, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("escrever no terminal: " + os_message(errno));
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<bool> Terminal::wait_readable(int timeout_ms) const {
    pollfd watched{input_, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&watched, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fail("ler o terminal: " + os_message(errno));
        return ready > 0;
    }
}

Result<void> Terminal::read_key(KeyDecoder& decoder, Key& key) const {
    for (;;) {
        if (decoder.holding() && !OMB_TRY(wait_readable(kEscapeWaitMs))) {
            if (std::optional<Key> flushed = decoder.flush()) {
                key = *flushed;
                return {};
            }
            continue;
        }
        // One byte at a time: whatever follows the key that ends this prompt stays in the terminal
        // for the next prompt.
        unsigned char byte = 0;
        ssize_t n = ::read(input_, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // A terminal that hung up reads as the end of input or, on Linux, as EIO, depending on when
        // the hang-up lands: both mean the same to the user.
        if (n == 0 || (n < 0 && errno == EIO)) return fail("O terminal fechou antes da resposta.");
        if (n < 0) return fail("ler o terminal: " + os_message(errno));
        std::optional<Key> decoded = decoder.feed(byte);
        ::explicit_bzero(&byte, sizeof byte);
        if (decoded) {
            key = *decoded;
            wipe(*decoded);
            return {};
        }
    }
}

Terminal::Size Terminal::size() const {
    winsize window{};
    for (int fd : {kOutput, input_}) {
        if (::ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0)
            return {window.ws_col, window.ws_row};
    }
    return {80, 24};
}

}  // namespace ombrivale::prompt
