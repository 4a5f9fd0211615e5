#include "icon_worker/protocol.h"

#include <unistd.h>

#include <cerrno>

namespace ombrivale::icon_worker {

namespace {

// Calls `transfer` (read or write) until all `size` bytes have gone through; false at the end of
// the stream or on an error.
template <class Transfer, class Byte>
bool whole(Transfer transfer, int fd, Byte* at, std::size_t size) {
    while (size > 0) {
        const ssize_t moved = transfer(fd, at, size);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return false;
        at += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

}  // namespace

bool read_exactly(int fd, void* data, std::size_t size) { return whole(::read, fd, static_cast<char*>(data), size); }

bool write_all(int fd, const void* data, std::size_t size) {
    return whole(::write, fd, static_cast<const char*>(data), size);
}

}  // namespace ombrivale::icon_worker
