#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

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
// One poll's output at most: enough for the writes to the terminal to be few and large.
inline constexpr std::size_t most_output_per_poll = 256 * 1024;

// What connecting to an agent takes: the gateway's address, the terminal token's token, grant and
// agent key as the service issued them, and the origin this side presents.
struct ChannelAccess {
    std::string_view gateway_url;
    std::string_view origin;
    std::string_view token;
    std::string_view grant;
    std::string_view agent_public_key;
};

// One end-to-end encrypted conversation with a device's agent through the gateway. Used by one
// thread: `open` once, then any mix of `poll` and the sending calls, then `close`. A failed call
// leaves the counters where the failure found them; the session is not resynchronised.
class TerminalSession {
public:
    // Takes the key pair over and drops it (wiping its secret) before returning, whatever happens.
    // `step_limit` bounds every step of connecting and, afterwards, every send.
    static Result<TerminalSession> connect(KeyPair key_pair, const ChannelAccess& access,
                                           std::chrono::milliseconds step_limit = connect_step_limit);

    // While any later send waits for the gateway to take it (the sending calls, and the PONG that
    // `poll` sends), `give_up` is asked every `WebSocket::give_up_period`, so a local interrupt or
    // escape still works with a stalled gateway. Giving up fails that send and cuts the connection:
    // the caller, who knows why it gave up, ends the conversation, and `close` returns at once.
    void give_up_sends_when(WebSocket::GiveUp give_up);

    Result<void> open(const TerminalTarget& target);
    // The next event; pings are answered and pongs dropped on the way. Idle once `wait` has passed
    // without one; a wait of zero only takes what has already arrived, for a caller with input of
    // its own to send. Output frames of one stream that follow each other come out as one event,
    // as far as they have already arrived and up to `most_output_per_poll` bytes, so that the
    // caller writes them at once; what ends such a run (another frame, a failure) comes next time.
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

    // What one inbound frame came to: output added to `output_`, an event, or nothing (a ping or a pong).
    struct Output {};
    using Taken = std::variant<Output, Event, std::monostate>;
    using Body = std::span<const unsigned char>;

    Result<void> send_frame(FrameKind kind, std::span<const unsigned char> payload);
    // The next frame body: the one held back, one the reader has, or one from the next messages;
    // Idle or Closed when none came by the deadline.
    Result<std::variant<Body, Polled>> next_body(WebSocket::Clock::time_point deadline);
    // Hands the next message to the reader; Idle or Closed when none came.
    Result<std::optional<Polled>> read_message(WebSocket::Clock::time_point deadline);
    // Whether the frame in `body` may join the output gathered so far.
    bool joins_output(Body body) const;
    // Checks and opens one inbound frame.
    Result<Taken> take_frame(Body body);
    // Opens the frame's payload into `output_`, after what is there.
    Result<void> open_output(const EncryptedFrame& frame, const Nonce& nonce);
    // The failure, or the output gathered so far with the failure kept for the next poll.
    Result<Polled> fail_after_output(Error error);
    Polled output_event() const;

    SessionKeys keys_;
    std::uint64_t send_counter_ = 0;
    std::uint64_t receive_counter_ = 0;
    FrameReader reader_;
    WebSocket socket_;
    std::chrono::milliseconds send_limit_;
    WebSocket::GiveUp give_up_;
    // The payloads of the output frames one poll gathered, opened straight into place here: room
    // for `most_output_per_poll` bytes, never zeroed, of which the first `output_size_` are in use.
    std::unique_ptr<unsigned char[]> output_;
    std::size_t output_size_ = 0;
    std::optional<FrameKind> output_kind_;  // DATA or STDERR, once a poll has output
    // What ended a run of output, handled at the next poll: a frame of another kind, or a failure.
    std::optional<Body> held_;
    std::optional<Error> held_failure_;
};

}  // namespace ombrivale::terminal
