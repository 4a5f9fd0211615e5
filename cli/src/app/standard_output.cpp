/*
 * Implements CheckedOutput, a streambuf that collects text in its 64 KiB buffer and sends it to
 * its descriptor with plain write calls, and finish_output, which turns a failed write into the
 * exit status. Every path to the descriptor goes through write_out, which records the first errno
 * in failure_. After that, nothing more is written. finish_output flushes `out` before reading
 * failure(), so the last buffered bytes are tried first.
 */
#include "app/standard_output.h"

#include <errno.h>
#include <unistd.h>

#include "error/os_error.h"
#include "log/log.h"

namespace ombrivale::cli {

bool CheckedOutput::write_out(const char* data, std::size_t size) {
    // write may take fewer bytes than asked: 4096 of 10000 leaves 5904 for the next pass. Once
    // failure_ is set, the loop does not start again.
    while (size > 0 && failure_ == 0) {
        const ssize_t written = ::write(fd_, data, size);
        // An interrupted call wrote nothing, so it is retried with the same bytes.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure_ = errno;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return failure_ == 0;
}

bool CheckedOutput::drain() {
    const bool written = write_out(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is reset even when the write failed, so later output is dropped rather than sent
    // again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // At eof the caller only wanted a flush, and it succeeded; not_eof reports that success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize CheckedOutput::xsputn(const char* text, std::streamsize size) {
    const auto count = static_cast<std::size_t>(size);
    if (count <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), text, count);
        pbump(static_cast<int>(count));
        return size;
    }
    // Larger than what is left: what is buffered goes first, then this text straight through.
    if (!drain() || !write_out(text, count)) return 0;
    return size;
}

int CheckedOutput::sync() { return drain() ? 0 : -1; }

int finish_output(int status, std::ostream& out, const CheckedOutput& output, std::ostream& err) {
    out.flush();
    if (output.failure() == 0) return status;
    const Error error = os_error(output.failure()).error().context("escrever no stdout");
    log::error("ombrivale_cli", error.what());
    // EPIPE means the reader went away, so nothing is printed; the failure is still logged and
    // still exits with 255.
    if (output.failure() != EPIPE) err << error.what() << '\n';
    return 255;
}

}  // namespace ombrivale::cli
