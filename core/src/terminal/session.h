#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "error/error.h"
#include "terminal/crypto.h"
#include "terminal/event.h"
#include "terminal/frames.h"
#include "terminal/target.h"
#include "terminal/websocket.h"

namespace ombrivale::terminal {

// How long each step of connecting (resolving and connecting, TLS, the WebSocket handshake, the
// answer to HELLO) and each send may take, so a silent gateway, or one that stops reading, cannot
// hang a script.
inline constexpr std::chrono::milliseconds connect_step_limit{std::chrono::seconds(30)};
// One poll waits at most this long for a message, so the caller's loop stays responsive.
inline constexpr std::chrono::milliseconds poll_period{200};

// One end-to-end encrypted conversation with a device's agent through the gateway. Used by one
// thread: `open` once, then any mix of `poll` and the sending calls, then `close`. A failed call
// leaves the counters where the failure found them; the session is not resynchronised.
class TerminalSession {
public:
    // Takes the key pair over and drops it (wiping its secret) before returning, whatever happens.
    // `step_limit` bounds every step of connecting and, afterwards, every send.
    static Result<TerminalSession> connect(KeyPair key_pair, std::string_view gateway_url, std::string_view origin,
                                           std::string_view token, std::string_view grant,
                                           std::string_view agent_public_key,
                                           std::chrono::milliseconds step_limit = connect_step_limit);

    // While any later send waits for the gateway to take it (the sending calls, and the PONG that
    // `poll` sends), `give_up` is asked every `WebSocket::give_up_period`, so a local interrupt or
    // escape still works with a stalled gateway. Giving up fails that send and cuts the connection:
    // the caller, who knows why it gave up, ends the conversation, and `close` returns at once.
    void give_up_sends_when(WebSocket::GiveUp give_up);

    Result<void> open(const TerminalTarget& target);
    // The next event; pings are answered and pongs dropped on the way. Idle once `wait` has passed
    // without one; a wait of zero only takes what has already arrived, for a caller with input of
    // its own to send.
    Result<Polled> poll(std::chrono::milliseconds wait = poll_period);
    // In frames of at most `max_payload_size` bytes; nothing for empty input.
    Result<void> write_data(std::span<const unsigned char> bytes);
    Result<void> stdin_eof();
    Result<void> resize(std::uint16_t cols, std::uint16_t rows);
    Result<void> ping();
    // Ends the conversation; nothing to report.
    void close() &&;

private:
    TerminalSession(SessionKeys keys, FrameReader reader, WebSocket socket, std::chrono::milliseconds send_limit);

    Result<void> send_frame(FrameKind kind, std::span<const unsigned char> payload);
    // Hands the next message to the reader; Idle or Closed when none came.
    Result<std::optional<Polled>> read_message(WebSocket::Clock::time_point deadline);
    // Checks and opens one inbound frame; nothing for a ping or a pong.
    Result<std::optional<Event>> take_frame(std::span<const unsigned char> body);

    SessionKeys keys_;
    std::uint64_t send_counter_ = 0;
    std::uint64_t receive_counter_ = 0;
    FrameReader reader_;
    WebSocket socket_;
    std::chrono::milliseconds send_limit_;
    WebSocket::GiveUp give_up_;
};

}  // namespace ombrivale::terminal
