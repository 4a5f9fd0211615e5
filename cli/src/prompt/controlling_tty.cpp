#include "prompt/controlling_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>  // explicit_bzero
#include <unistd.h>

#include "error/os_error.h"
#include "fs/descriptor.h"

namespace ombrivale::prompt {

namespace {

constexpr int kOutput = STDERR_FILENO;
// How long the byte after an Escape may take to arrive and still belong to the same key. Terminals
// send a whole sequence at once; a person does not type that fast.
constexpr int kEscapeWaitMs = 50;

}  // namespace

Result<ControllingTty> ControllingTty::open() {
    if (::isatty(STDIN_FILENO)) return ControllingTty(STDIN_FILENO, fs::UniqueFd());
    fs::UniqueFd tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (tty.get() < 0) return fail(os_error(errno, "/dev/tty").error().context("Sem terminal (TTY) para perguntar"));
    const int input = tty.get();
    return ControllingTty(input, std::move(tty));
}

Result<void> ControllingTty::write(std::string_view text) const {
    OMB_TRY_CTX(fs::write_all(kOutput, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}),
                "escrever no terminal");
    return {};
}

Result<bool> ControllingTty::wait_readable(int timeout_ms) const {
    pollfd watched{input_, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&watched, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return os_error(errno, "ler o terminal");
        return ready > 0;
    }
}

Result<void> ControllingTty::read_key(KeyDecoder& decoder, Key& key) const {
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
        if (n < 0) return os_error(errno, "ler o terminal");
        std::optional<Key> decoded = decoder.feed(byte);
        ::explicit_bzero(&byte, sizeof byte);
        if (decoded) {
            key = *decoded;
            wipe(*decoded);
            return {};
        }
    }
}

cli::local_tty::WindowSize ControllingTty::size() const {
    for (int fd : {kOutput, input_})
        if (const auto size = cli::local_tty::window_size(fd)) return *size;
    return {};
}

}  // namespace ombrivale::prompt
