#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrivale::testing {

// A TCP listener on a free port of 127.0.0.1 whose one connection the test plays by hand: it takes
// it or leaves it waiting, reads the request head, answers byte by byte, or drops it. Once the
// listener is gone its port refuses connections.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT/", or with another scheme.
    std::string url(std::string_view scheme = "http") const;

    // Whether a client connected within the limit; the connection then stays open.
    bool accept_within(std::chrono::milliseconds limit);
    // Reads until the whole request head is in; false when it does not come before a test gives up.
    bool request_head_in() const;
    void answer(std::string_view bytes) const;
    // Ends the client's transfer.
    void drop();
    // Whether the client has read all that reached its end of the connection, or closed it: the
    // kernel's table of TCP sockets counts what waits unread in each.
    bool all_read() const;

private:
    int listener_ = -1;
    int accepted_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t client_port_ = 0;
};

}  // namespace ombrivale::testing
