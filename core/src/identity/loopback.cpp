#include "identity/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "error/os_error.h"
#include "text/utf8.h"

namespace ombrivale::identity {

Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void> CallbackConnection::set_read_timeout(std::chrono::seconds limit) {
    const timeval timeout{static_cast<time_t>(limit.count()), 0};
    if (::setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return os_error(errno);
    return {};
}

// Bounded, unlike a plain line reader: any local program can connect, and a line without end must
// not grow without limit.
std::optional<std::string> CallbackConnection::read_first_line() {
    std::string line;
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::recv(socket_.fd(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        line.append(chunk, static_cast<std::size_t>(n));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end + 1);
            break;
        }
        if (line.size() > max_request_line) return std::nullopt;
    }
    if (line.size() > max_request_line || text::lossy_utf8(line) != line) return std::nullopt;
    return line;
}

void CallbackConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a browser that closed the tab must not kill the process with SIGPIPE.
        const ssize_t n = ::send(socket_.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The descriptor is forgotten under the lock before it is closed, so a late stop never shuts down a
// number the system has handed out again.
struct ListenerStop::Shared {
    mutable std::mutex mutex;
    int fd = -1;
    bool stopped = false;
};

void ListenerStop::stop() const {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    // Wakes a blocked accept(2) on Linux, which then fails with EINVAL.
    if (shared_->fd >= 0) ::shutdown(shared_->fd, SHUT_RDWR);
}

bool ListenerStop::stopped() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stopped;
}

LoopbackListener::LoopbackListener(Socket socket, std::uint16_t port)
    : socket_(std::move(socket)), port_(port), stop_(std::make_shared<ListenerStop::Shared>()) {
    stop_->fd = socket_.fd();
}

LoopbackListener::~LoopbackListener() {
    if (!stop_) return;
    std::lock_guard lock(stop_->mutex);
    stop_->fd = -1;
}

Result<LoopbackListener> LoopbackListener::bind() {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return os_error(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.fd(), SOMAXCONN) != 0 ||
        ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return os_error(errno);
    return LoopbackListener(std::move(socket), ntohs(address.sin_port));
}

Result<CallbackConnection> LoopbackListener::accept() {
    const ListenerStop stop = stopper();
    for (;;) {
        // A stop before the call makes it fail at once: the socket is already shut down.
        Socket accepted(::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        const int error = errno;
        if (stop.stopped()) return fail(std::string(cancelled));
        if (accepted.fd() >= 0) return CallbackConnection(std::move(accepted));
        // A client that gave up before it was accepted is not the login's failure.
        if (error != EINTR && error != ECONNABORTED) return os_error(error);
    }
}

}  // namespace ombrivale::identity
