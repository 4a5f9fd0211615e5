#include "support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/wait.h"

namespace ombrivale::testing {
namespace {

bool readable_within(int fd, std::chrono::steady_clock::time_point give_up) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    return left.count() > 0 && ::poll(&ready, 1, static_cast<int>(left.count())) == 1;
}

// An address as /proc/net/tcp writes it.
std::string table_address(std::uint16_t port) {
    char address[16];
    std::snprintf(address, sizeof address, "0100007F:%04X", port);
    return address;
}

}  // namespace

LoopbackPeer::LoopbackPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    if (accepted_ >= 0) ::close(accepted_);
    ::close(listener_);
}

std::string LoopbackPeer::url(std::string_view scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/";
}

bool LoopbackPeer::accept_within(std::chrono::milliseconds limit) {
    if (!readable_within(listener_, std::chrono::steady_clock::now() + limit)) return false;
    sockaddr_in client{};
    socklen_t length = sizeof client;
    accepted_ = ::accept4(listener_, reinterpret_cast<sockaddr*>(&client), &length, SOCK_CLOEXEC);
    client_port_ = ntohs(client.sin_port);
    return accepted_ >= 0;
}

bool LoopbackPeer::request_head_in() const {
    const auto give_up = std::chrono::steady_clock::now() + give_up_after;
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        char chunk[1024];
        const ssize_t got = readable_within(accepted_, give_up) ? ::read(accepted_, chunk, sizeof chunk) : -1;
        if (got <= 0) return false;
        head.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

void LoopbackPeer::answer(std::string_view bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t now = ::send(accepted_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) return;
        sent += static_cast<std::size_t>(now);
    }
}

void LoopbackPeer::drop() {
    ::close(accepted_);
    accepted_ = -1;
}

bool LoopbackPeer::all_read() const {
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (local == table_address(client_port_) && remote == table_address(port_))
            return queues.ends_with(":00000000");
    }
    return true;
}

}  // namespace ombrivale::testing
