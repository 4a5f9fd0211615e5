#include "icon_worker/serve.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <signal.h>
#include <cerrno>
#include <optional>
#include <string>

#include "icon_worker/confinement.h"
#include "icon_worker/protocol.h"
#include "icons/draw_icon.h"

namespace ombrivale::icon_worker {

namespace {

namespace icons = runtime::icons;

// What the heap keeps free at its top before it shrinks: more than an ordinary icon allocates.
// Each icon frees all it allocated before the next; handing that memory back to the kernel after
// every icon and faulting it in again for the next cost more than many a drawing.
constexpr int trim_threshold = 32 * 1024 * 1024;

// The header and the pixels in one write, so that the application wakes once for the whole answer.
bool send_answer(const std::optional<icons::Picture>& picture) {
    AnswerHeader header;
    if (picture && icons::picture_size_allowed(picture->width, picture->height) &&
        picture->rgba.size() == std::size_t{picture->width} * picture->height * 4)
        header = {.width = picture->width, .height = picture->height};
    const std::size_t pixels = std::size_t{header.width} * header.height * 4;
    const char* rgba = pixels > 0 ? picture->rgba.data() : nullptr;
    iovec parts[2] = {{.iov_base = &header, .iov_len = sizeof header},
                      {.iov_base = const_cast<char*>(rgba), .iov_len = pixels}};
    ssize_t sent = 0;
    do sent = ::writev(STDOUT_FILENO, parts, 2);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) return false;
    // What a pipe too small for the whole answer left over.
    const auto done = static_cast<std::size_t>(sent);
    if (done < sizeof header)
        return write_all(STDOUT_FILENO, reinterpret_cast<const char*>(&header) + done, sizeof header - done) &&
               write_all(STDOUT_FILENO, rgba, pixels);
    return write_all(STDOUT_FILENO, rgba + (done - sizeof header), pixels - (done - sizeof header));
}

}  // namespace

int serve() {
    // Ends with the application (with the thread of it that started the worker), even in the middle
    // of an icon.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || !limit_worker()) return 1;
    ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
    icons::load_decoders();
    if (!confine_worker() || !write_all(STDOUT_FILENO, &ready, sizeof ready)) return 1;
    std::string bytes;
    for (;;) {
        std::uint32_t size = 0;
        if (!read_exactly(STDIN_FILENO, &size, sizeof size)) return 0;
        if (size > max_icon_bytes) return 1;
        bytes.resize(size);
        if (!read_exactly(STDIN_FILENO, bytes.data(), size) || !send_answer(icons::draw_icon(bytes))) return 1;
    }
}

}  // namespace ombrivale::icon_worker
