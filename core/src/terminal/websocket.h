#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.h"
#include "terminal/gateway_address.h"

namespace ombrivale::terminal {

// One message as the channel sees it. WebSocket pings and pongs never come out: the WebSocket layer
// answers them itself.
struct Message {
    enum class Kind { Binary, Text, Closed };
    Kind kind;
    std::span<const unsigned char> data;  // Binary and Text; valid until the next receive
    std::string close_frame;              // Closed: the gateway's close code and reason, "None" without
};

// A send after the gateway's close: the conversation is over, as a receive has already said or
// will say next.
class GatewayClosed final : public ErrorKind {
public:
    std::string message() const override { return "o gateway fechou a conexão"; }
    std::string debug() const override { return "GatewayClosed"; }
};

// A WebSocket client connection, plain or TLS, used by one thread. Reading keeps at most one read
// outstanding: a receive that gives up at its deadline leaves the read running, and the next
// receive waits for that same read, so no message is ever cut in half by a timeout.
class WebSocket {
public:
    using Clock = std::chrono::steady_clock;

    // Resolves and connects (every address in turn), then the TLS handshake (system trust store,
    // host name verified; SSL_CERT_FILE names other roots) and the WebSocket handshake with the
    // `Origin` header, each step refused after `step_limit`. Errors carry the step's prefix.
    static Result<WebSocket> connect(const GatewayAddress& address, std::string_view origin,
                                     std::chrono::milliseconds step_limit);

    WebSocket(WebSocket&&) noexcept;
    WebSocket& operator=(WebSocket&&) noexcept;
    ~WebSocket();

    // Asked while a send waits; true gives the send up.
    using GiveUp = std::function<bool()>;
    // How often a waiting send asks whether to give up.
    static constexpr std::chrono::milliseconds give_up_period{20};

    // One binary message, written whole within `limit`. A peer that stops reading would otherwise
    // hold the caller forever; while the send waits, `give_up` (when given) is asked every
    // `give_up_period`. At the limit or on giving up the connection is cut, since half a message
    // cannot be taken back: only `close` is left to call, and it returns at once. Once a receive has
    // seen the gateway's close, a send fails with `GatewayClosed`.
    Result<void> send(std::span<const unsigned char> bytes, std::chrono::milliseconds limit,
                      const GiveUp& give_up = {});

    // The next message; nothing when the deadline comes first. A deadline already past takes only
    // what has arrived. A failure is the transport's own text.
    Result<std::optional<Message>> receive(Clock::time_point deadline);

    // Sends a close without code or reason, then reads and drops what is still coming: up to ten
    // messages, until the gateway's close, a failure or `quiet` without a message.
    void close(std::chrono::milliseconds quiet);

private:
    struct Impl;
    explicit WebSocket(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrivale::terminal
