#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"

// The loopback end of the browser login (RFC 8252): a TCP listener on 127.0.0.1 that the browser is
// redirected to, and the connections it accepts. Descriptors are close-on-exec, so a program started
// meanwhile (the browser opener) never holds the port or a connection open.
namespace ombrivale::identity {

// A descriptor closed when dropped.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class CallbackConnection {
public:
    explicit CallbackConnection(Socket socket) : socket_(std::move(socket)) {}

    // Errors are the operating system's.
    Result<void> set_read_timeout(std::chrono::seconds limit);
    // The request's first line up to and including its line feed (or whatever came before the
    // peer stopped sending). None when reading fails, the time limit passes, the line is longer than
    // `max_request_line` bytes or it is not UTF-8.
    std::optional<std::string> read_first_line();
    // Sends all of `bytes`; a peer that went away is not an error worth reporting.
    void write_all(std::string_view bytes);

    static constexpr std::size_t max_request_line = 8 * 1024;

private:
    Socket socket_;
};

// Ends a listener's wait from another thread: the blocked `accept` fails at once, and so does every
// later one. Copies share one listener; stopping it after it was closed only marks it stopped.
class ListenerStop {
public:
    void stop() const;
    bool stopped() const;

private:
    friend class LoopbackListener;
    struct Shared;
    explicit ListenerStop(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<Shared> shared_;
};

class LoopbackListener {
public:
    // Listens on 127.0.0.1 on a port the operating system picks. Errors are the operating system's.
    static Result<LoopbackListener> bind();

    LoopbackListener(LoopbackListener&&) noexcept = default;
    LoopbackListener& operator=(LoopbackListener&&) = delete;
    ~LoopbackListener();

    std::uint16_t port() const { return port_; }
    // The next connection. Errors are the operating system's, or `cancelled` once stopped.
    Result<CallbackConnection> accept();
    ListenerStop stopper() const { return ListenerStop(stop_); }

    static constexpr std::string_view cancelled = "o login foi cancelado";

private:
    LoopbackListener(Socket socket, std::uint16_t port);

    Socket socket_;
    std::uint16_t port_;
    std::shared_ptr<ListenerStop::Shared> stop_;
};

}  // namespace ombrivale::identity
