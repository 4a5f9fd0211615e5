/*
 * Runs one encrypted conversation with an agent over a WebSocket to the gateway. `connect` derives
 * the session keys from our key pair, the agent's key and the grant's jti, sends the token and a
 * clear HELLO, and waits for the reply. Each outbound frame is sealed under a nonce built from its
 * direction and the send counter. Inbound bytes go into `reader_`, which splits them into frame
 * bodies. Each body is checked against the receive counter and opened. `poll` draws bodies through
 * `next_body` and gathers consecutive output frames of one kind into `output_`. A frame or failure
 * that ends such a run waits in `held_` or `held_failure_` for the next poll.
 */
#include "terminal/session.h"

#include <algorithm>
#include <string>
#include <utility>

#include "terminal/gateway_address.h"
#include "terminal/grant.h"

namespace ombrivale::terminal {

namespace {

// A view over the text's own bytes, valid only while the text lives.
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The answer to HELLO, in the first complete frame. Frames that came with it stay in `reader` for
// the session, and so does an incomplete tail.
Result<void> await_hello_reply(WebSocket& socket, FrameReader& reader, std::chrono::milliseconds limit) {
    constexpr std::string_view prefix = "terminal: erro no WebSocket antes do HELLO_OK: ";
    // One deadline for the whole wait, so several partial messages together still take no longer
    // than `limit`.
    const auto deadline = WebSocket::Clock::now() + limit;
    for (;;) {
        // An earlier message may already hold a complete frame, so the reader is asked before the
        // socket.
        const auto body = OMB_TRY(reader.next());
        if (body) return judge_hello_reply(*body);
        auto received = socket.receive(deadline);
        if (!received) return fail(std::string(prefix) + received.error().what());
        // An empty result means the deadline passed with no message.
        if (!*received)
            return fail(std::string(prefix) + "sem resposta em " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s");
        const Message& message = **received;
        if (message.kind == Message::Kind::Text) return fail("terminal: frame de texto inesperado");
        if (message.kind == Message::Kind::Closed)
            return fail("terminal: gateway fechou antes do HELLO_OK (" + message.close_frame + ")");
        // A message may end mid-frame, so the loop asks the reader again before receiving more.
        reader.push(message.data);
    }
}

}  // namespace

TerminalSession::TerminalSession(SessionKeys keys, FrameReader reader, WebSocket socket,
                                 std::chrono::milliseconds send_limit)
    : keys_(std::move(keys)),
      reader_(std::move(reader)),
      socket_(std::move(socket)),
      send_limit_(send_limit),
      output_(std::make_unique_for_overwrite<unsigned char[]>(most_output_per_poll)) {}

Result<TerminalSession> TerminalSession::connect(KeyPair key_pair, const ChannelAccess& access,
                                                 std::chrono::milliseconds step_limit) {
    // Held in a local, so the key pair is dropped when `connect` returns on any path.
    const KeyPair keys = std::move(key_pair);
    const std::string jti = OMB_TRY(grant_jti(access.grant));
    const AgentKey agent = OMB_TRY(decode_agent_key(access.agent_public_key));
    SecretBytes shared = shared_secret(keys.secret(), agent);
    // The keys are derived before any network step, so a bad grant or agent key fails without
    // connecting.
    SessionKeys session_keys = OMB_TRY(derive_session_keys(shared, jti));

    const GatewayAddress address = OMB_TRY(parse_gateway_url(access.gateway_url));
    OMB_TRY(check_origin(access.origin));
    WebSocket socket = OMB_TRY(WebSocket::connect(address, access.origin, step_limit));
    // The token goes as the first raw message, before HELLO.
    OMB_TRY_CTX(socket.send(bytes_of(access.token), step_limit), "enviar token");
    const Bytes hello_frame = OMB_TRY(encode_clear_frame(hello(access.grant, keys.public_key())));
    OMB_TRY_CTX(socket.send(hello_frame, step_limit), "enviar HELLO");

    FrameReader reader;
    OMB_TRY(await_hello_reply(socket, reader, step_limit));
    // The reader moves into the session with any frames that arrived behind the HELLO reply.
    return TerminalSession(std::move(session_keys), std::move(reader), std::move(socket), step_limit);
}

void TerminalSession::give_up_sends_when(WebSocket::GiveUp give_up) { give_up_ = std::move(give_up); }

Result<void> TerminalSession::open(const TerminalTarget& target) {
    const Bytes payload = OMB_TRY(target.open_payload());
    return send_frame(FrameKind::Open, payload);
}

Result<void> TerminalSession::write_data(std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        // Each frame takes at most `max_payload_size` bytes: with a limit of L, 2L+1 bytes go out
        // as three frames of L, L and 1.
        const std::size_t size = std::min(bytes.size(), max_payload_size);
        OMB_TRY(send_frame(FrameKind::Data, bytes.first(size)));
        bytes = bytes.subspan(size);
    }
    return {};
}

Result<void> TerminalSession::stdin_eof() { return send_frame(FrameKind::StdinEof, {}); }

Result<void> TerminalSession::resize(std::uint16_t cols, std::uint16_t rows) {
    return send_frame(FrameKind::Resize, resize_payload(cols, rows));
}

Result<void> TerminalSession::ping() { return send_frame(FrameKind::Ping, {}); }

void TerminalSession::close() && { socket_.close(poll_period); }

Result<void> TerminalSession::send_frame(FrameKind kind, std::span<const unsigned char> payload) {
    // The number is used up even when sealing or sending fails: a nonce is never used twice.
    const std::uint64_t counter = send_counter_++;
    // The kind byte is sealed as associated data, so it cannot be changed without the open
    // failing.
    const auto kind_byte = static_cast<unsigned char>(kind);
    const Bytes sealed = OMB_TRY_CTX(keys_.sealer.seal(frame_nonce(Direction::ClientToAgent, counter),
                                                       std::span(&kind_byte, 1), payload),
                                     "selar frame");
    // The counter travels beside the sealed bytes so the agent can check the order and rebuild the
    // nonce.
    OMB_TRY_CTX(socket_.send(encode_encrypted_frame(kind_byte, counter, sealed), send_limit_, give_up_),
                "enviar frame");
    return {};
}

Result<Polled> TerminalSession::poll(std::chrono::milliseconds wait) {
    // A failure kept back by the last poll is reported before anything new is read.
    if (held_failure_) return fail(std::move(*std::exchange(held_failure_, std::nullopt)));
    const auto deadline = WebSocket::Clock::now() + wait;
    // The output buffer is reused, so the span of the last poll's output event is overwritten from
    // here on.
    output_size_ = 0;
    output_kind_.reset();
    for (;;) {
        // Once there is output, only what has already arrived joins it.
        auto next = next_body(output_kind_ ? WebSocket::Clock::now() : deadline);
        if (!next) return fail_after_output(std::move(next).error());
        // Idle or Closed: return it at once, or return the gathered output first.
        if (const auto* nothing = std::get_if<Polled>(&*next)) {
            // A close right behind the output stays with the WebSocket, which reports it again.
            if (!output_kind_) return *nothing;
            return output_event();
        }
        const Body body = std::get<Body>(*next);
        // Another kind of frame, or one that would overfill the buffer, ends the run and is
        // handled at the next poll.
        if (output_kind_ && !joins_output(body)) {
            held_ = body;
            return output_event();
        }
        auto taken = take_frame(body);
        if (!taken) return fail_after_output(std::move(taken).error());
        // Output and answered pings or pongs keep the loop going; only a real event returns.
        if (auto* event = std::get_if<Event>(&*taken)) return Polled{std::move(*event)};
    }
}

Result<std::variant<TerminalSession::Body, Polled>> TerminalSession::next_body(WebSocket::Clock::time_point deadline) {
    if (held_) return *std::exchange(held_, std::nullopt);
    for (;;) {
        const auto body = OMB_TRY(reader_.next());
        if (body) return *body;
        // The message's data goes to the reader and the loop asks it again; an empty result means
        // data was pushed.
        const std::optional<Polled> nothing = OMB_TRY(read_message(deadline));
        if (nothing) return *nothing;
    }
}

Result<std::optional<Polled>> TerminalSession::read_message(WebSocket::Clock::time_point deadline) {
    auto received = socket_.receive(deadline);
    if (!received) return fail("terminal: erro no WebSocket: " + received.error().what());
    if (!*received) return Polled{Polled::Idle{}};
    const Message& message = **received;
    if (message.kind == Message::Kind::Closed) return Polled{Polled::Closed{}};
    if (message.kind == Message::Kind::Text) return fail("terminal: frame de texto inesperado");
    reader_.push(message.data);
    return std::optional<Polled>();
}

bool TerminalSession::joins_output(Body body) const {
    if (body.size() < min_encrypted_body_size) return false;
    const auto kind = static_cast<FrameKind>(body[0]);
    // Pings and pongs are answered and dropped on the way, as between separate polls.
    if (kind == FrameKind::Ping || kind == FrameKind::Pong) return true;
    // The size test is on the body beyond `min_encrypted_body_size`: with 100 bytes of room left,
    // a body that exceeds it by 200 is held back.
    return kind == output_kind_ && output_size_ + body.size() - min_encrypted_body_size <= most_output_per_poll;
}

Result<TerminalSession::Taken> TerminalSession::take_frame(Body body) {
    const EncryptedFrame frame = OMB_TRY(split_encrypted_frame(body));
    // Only the exact next number passes; a skipped, repeated or reordered frame fails, and the
    // counters are not resynchronised.
    if (frame.counter != receive_counter_)
        return fail("terminal: contador fora de ordem (" + std::to_string(frame.counter) + ", esperado " +
                    std::to_string(receive_counter_) + ")");
    // Used up before opening: a forged frame cannot be replaced by another with the same number.
    ++receive_counter_;
    const Nonce nonce = frame_nonce(Direction::AgentToClient, frame.counter);
    const auto kind = static_cast<FrameKind>(frame.kind);
    // Output opens straight into `output_`; the size of later frames was checked in
    // `joins_output`.
    if (kind == FrameKind::Data || kind == FrameKind::Stderr) {
        OMB_TRY_CTX(open_output(frame, nonce), "abrir frame");
        output_kind_ = kind;
        return Output{};
    }
    Bytes payload(frame.sealed.size() - tag_size);
    OMB_TRY_CTX(keys_.opener.open(nonce, std::span(&frame.kind, 1), frame.sealed, payload), "abrir frame");
    switch (kind) {
        case FrameKind::ExecConfirmed: return Event{Event::ExecConfirmed{}};
        case FrameKind::Exit: return Event{OMB_TRY(read_exit(payload))};
        // A ping is answered at once, and may wait up to `send_limit_` if the gateway is slow to
        // take the pong.
        case FrameKind::Ping: OMB_TRY(send_frame(FrameKind::Pong, {})); return std::monostate{};
        case FrameKind::Pong: return std::monostate{};
        default: return fail("terminal: tipo de frame inesperado (" + std::to_string(frame.kind) + ")");
    }
}

Result<void> TerminalSession::open_output(const EncryptedFrame& frame, const Nonce& nonce) {
    // The room starts right after the output gathered so far.
    const std::span<unsigned char> room(output_.get() + output_size_, frame.sealed.size() - tag_size);
    OMB_TRY(keys_.opener.open(nonce, std::span(&frame.kind, 1), frame.sealed, room));
    output_size_ += room.size();
    return {};
}

Result<Polled> TerminalSession::fail_after_output(Error error) {
    // With nothing gathered the error comes now; otherwise the output comes first and the error at
    // the next poll.
    if (!output_kind_) return std::unexpected(std::move(error));
    held_failure_ = std::move(error);
    return output_event();
}

Polled TerminalSession::output_event() const {
    const std::span<const unsigned char> output(output_.get(), output_size_);
    if (output_kind_ == FrameKind::Stderr) return Polled{Event{Event::Stderr{output}}};
    return Polled{Event{Event::Stdout{output}}};
}

}  // namespace ombrivale::terminal
