// What a gateway sends, past the frame reader: a whole terminal session, from the WebSocket
// handshake on, against a gateway the input scripts. The input chooses the agent's frames (every
// kind, any counter, payloads up to past the ceiling, a tag broken now and then), how their bytes
// fall into WebSocket messages and fragments, the pings, texts and closes between them, where
// the reads of the socket stop and which writes it takes only in part, and what the client
// sends meanwhile. The stream runs over gateway_script.cpp in place of the HTTP layer's socket,
// so a run is a few function calls, not a connection.
//
// Beyond the sanitizers: output comes out in order and unaltered, and while the gateway kept to
// the protocol all of it comes out; every frame the client sent opens under its key with the next
// counter, and the data it carries is what the client was asked to send.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "gateway_script.h"
#include "invariants.h"
#include "terminal/crypto.h"
#include "terminal/frames.h"
#include "terminal/session.h"
#include "variant/overloads.h"

namespace terminal = ombrivale::terminal;
using terminal::Bytes;
using terminal::FrameKind;

namespace {

// The keys are made once: key generation would otherwise cost more than the run.
struct Keys {
    terminal::KeyPair client;
    std::string agent_public_key;
    std::string grant;
    Bytes to_client;  // the agent seals with it
    Bytes to_agent;   // the client seals with it
};

const Keys& keys() {
    static const Keys made = [] {
        terminal::KeyPair client = terminal::generate_keypair().value();
        const terminal::KeyPair agent = terminal::generate_keypair().value();
        const std::string payload = R"({"jti":"fuzz-jti"})";
        std::string grant = "eyJhbGciOiJFUzI1NiJ9." +
                            ombrivale::encoding::encode_base64url(
                                {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()}) +
                            ".c2ln";
        ombrivale::SecretBytes shared = terminal::shared_secret(agent.secret(), {client.public_key()});
        const terminal::SessionKeys session = terminal::derive_session_keys(shared, "fuzz-jti").value();
        return Keys{.client = std::move(client),
                    .agent_public_key = terminal::encode_base64(agent.public_key()),
                    .grant = std::move(grant),
                    .to_client = Bytes(session.agent_to_client.span().begin(), session.agent_to_client.span().end()),
                    .to_agent = Bytes(session.client_to_agent.span().begin(), session.client_to_agent.span().end())};
    }();
    return made;
}

terminal::KeyPair client_key_pair() {
    return {ombrivale::SecretBytes(keys().client.secret().span()), keys().client.public_key()};
}

void append_big_endian(Bytes& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// One WebSocket frame as a server sends it: unmasked.
void append_websocket_frame(Bytes& out, bool fin, std::uint8_t opcode, std::span<const unsigned char> payload) {
    out.push_back(static_cast<unsigned char>((fin ? 0x80 : 0) | opcode));
    if (payload.size() < 126) {
        out.push_back(static_cast<unsigned char>(payload.size()));
    } else if (payload.size() < 65536) {
        out.push_back(126);
        append_big_endian(out, payload.size(), 2);
    } else {
        out.push_back(127);
        append_big_endian(out, payload.size(), 8);
    }
    out.insert(out.end(), payload.begin(), payload.end());
}

// The agent's side of the stream, as the input writes it.
class Script {
public:
    explicit Script(FuzzedDataProvider& in) : in_(in), sealer_(keys().to_client) {
        const std::string hello_ok = R"({"v":1})";
        append_big_endian(pending_, hello_ok.size(), 4);
        pending_.insert(pending_.end(), hello_ok.begin(), hello_ok.end());
    }

    // Runs the input's steps for the stream, leaving the rest of the input to the client's sends.
    void write(ombrivale::fuzz::GatewayScript& gateway) {
        for (int step = 0; step < 48 && in_.remaining_bytes() > 0; ++step) {
            switch (in_.ConsumeIntegralInRange(0, 9)) {
                case 0:
                case 1:
                case 2: agent_frame(); break;
                case 3: flush(gateway); break;
                case 4: gateway.stop_read_here(in_.ConsumeBool()); break;
                case 5: control(gateway); break;
                case 6: flush_fragmented(gateway); break;
                case 7: garbage(); break;
                case 8: text_message(gateway); break;
                case 9: close(gateway); break;
            }
        }
        flush(gateway);
    }

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    // Nothing that ends a conversation or breaks the protocol was sent.
    bool regular() const { return regular_; }

private:
    void agent_frame() {
        static constexpr FrameKind kinds[] = {FrameKind::Data,         FrameKind::Data, FrameKind::Stderr,
                                              FrameKind::Exit,         FrameKind::Ping, FrameKind::Pong,
                                              FrameKind::ExecConfirmed};
        const std::size_t choice = in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kinds));
        const auto kind = choice < std::size(kinds) ? static_cast<std::uint8_t>(kinds[choice])
                                                    : in_.ConsumeIntegral<std::uint8_t>();
        Bytes payload = payload_for(kind);
        std::uint64_t counter = counter_;
        if (in_.ConsumeIntegralInRange(0, 31) == 0) counter += in_.ConsumeIntegralInRange<std::uint64_t>(1, 3);
        ++counter_;
        Bytes sealed =
            sealer_
                .seal(terminal::frame_nonce(terminal::Direction::AgentToClient, counter), std::span(&kind, 1), payload)
                .value();
        const bool broken = in_.ConsumeIntegralInRange(0, 31) == 0;
        if (broken) sealed.back() ^= 0x01;
        const Bytes frame = terminal::encode_encrypted_frame(kind, counter, sealed);
        pending_.insert(pending_.end(), frame.begin(), frame.end());

        const auto known = static_cast<FrameKind>(kind);
        const bool accepted = !broken && counter == counter_ - 1 && payload.size() <= terminal::max_payload_size &&
                              (known == FrameKind::Data || known == FrameKind::Stderr || known == FrameKind::Ping ||
                               known == FrameKind::Pong || known == FrameKind::ExecConfirmed ||
                               (known == FrameKind::Exit && exit_readable_));
        if (!accepted) regular_ = false;
        if (!regular_) return;
        if (known == FrameKind::Data) out_.append(payload.begin(), payload.end());
        if (known == FrameKind::Stderr) err_.append(payload.begin(), payload.end());
    }

    // Output of any length up to past the ceiling, its bytes a pattern the input seeds.
    Bytes payload_for(std::uint8_t kind) {
        exit_readable_ = true;
        if (kind == static_cast<std::uint8_t>(FrameKind::Exit) && in_.ConsumeBool()) {
            const std::string json = R"({"code":"EXITED","exit":)" + std::to_string(in_.ConsumeIntegral<int>()) + "}";
            return Bytes(json.begin(), json.end());
        }
        exit_readable_ = false;
        const std::size_t size = in_.ConsumeBool() ? in_.ConsumeIntegralInRange<std::size_t>(0, 40)
                                                   : in_.ConsumeIntegralInRange<std::size_t>(0, 33000);
        const auto seed = in_.ConsumeIntegral<std::uint8_t>();
        Bytes payload(size);
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<unsigned char>(seed + i * 7 + (i >> 8));
        // Never JSON, so that an EXIT carrying it is refused, as the script expects.
        if (!payload.empty()) payload[0] = 0;
        return payload;
    }

    void garbage() {
        const std::string bytes = in_.ConsumeRandomLengthString(64);
        if (bytes.empty()) return;
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        regular_ = false;
    }

    void flush(ombrivale::fuzz::GatewayScript& gateway) {
        if (pending_.empty()) return;
        Bytes wire;
        append_websocket_frame(wire, true, 0x2, pending_);
        gateway.send(wire);
        pending_.clear();
    }

    // One message in up to four fragments, with a ping or a pong between them now and then.
    void flush_fragmented(ombrivale::fuzz::GatewayScript& gateway) {
        const int fragments = in_.ConsumeIntegralInRange(1, 4);
        Bytes wire;
        std::span<const unsigned char> rest(pending_);
        for (int i = 0; i < fragments; ++i) {
            const bool last = i == fragments - 1;
            const std::size_t size = last ? rest.size() : in_.ConsumeIntegralInRange<std::size_t>(0, rest.size());
            append_websocket_frame(wire, last, i == 0 ? 0x2 : 0x0, rest.first(size));
            rest = rest.subspan(size);
            if (!last && in_.ConsumeBool()) append_websocket_frame(wire, true, in_.ConsumeBool() ? 0x9 : 0xA, {});
        }
        gateway.send(wire);
        pending_.clear();
    }

    void control(ombrivale::fuzz::GatewayScript& gateway) {
        const std::string payload = in_.ConsumeRandomLengthString(125);
        Bytes wire;
        append_websocket_frame(wire, true, in_.ConsumeBool() ? 0x9 : 0xA,
                               {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()});
        gateway.send(wire);
    }

    void text_message(ombrivale::fuzz::GatewayScript& gateway) {
        Bytes wire;
        const std::string text = "texto";
        append_websocket_frame(wire, true, 0x1, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
        gateway.send(wire);
        regular_ = false;
    }

    void close(ombrivale::fuzz::GatewayScript& gateway) {
        flush(gateway);
        Bytes payload;
        append_big_endian(payload, in_.ConsumeBool() ? 1000 : 4000, 2);
        const std::string reason = in_.ConsumeRandomLengthString(20);
        payload.insert(payload.end(), reason.begin(), reason.end());
        Bytes wire;
        append_websocket_frame(wire, true, 0x8, payload);
        gateway.send(wire);
        regular_ = false;
    }

    FuzzedDataProvider& in_;
    terminal::GcmCipher sealer_;
    Bytes pending_;  // channel bytes not yet in a message
    std::uint64_t counter_ = 0;
    std::string out_;
    std::string err_;
    bool regular_ = true;
    bool exit_readable_ = false;
};

// The client's frames, as the gateway received them: each message after the token and HELLO must
// be one frame, opening under the client's key with the next counter.
std::string data_the_agent_got(const Bytes& from_client) {
    terminal::GcmCipher opener(keys().to_agent);
    std::string data;
    std::uint64_t counter = 0;
    std::size_t index = 0;
    for (const auto& message : ombrivale::fuzz::client_messages(from_client)) {
        if (index++ < 2) continue;  // the token, then HELLO
        if (message.size() < 4 + terminal::min_encrypted_body_size) ombrivale::fuzz::broken("short client frame", "");
        const std::span<const unsigned char> body = std::span(message).subspan(4);
        const terminal::EncryptedFrame frame = terminal::split_encrypted_frame(body).value();
        if (frame.counter != counter++) ombrivale::fuzz::broken("client counter out of order", "");
        Bytes payload(frame.sealed.size() - terminal::tag_size);
        if (!opener.open(terminal::frame_nonce(terminal::Direction::ClientToAgent, frame.counter),
                         std::span(&frame.kind, 1), frame.sealed, payload))
            ombrivale::fuzz::broken("client frame does not open", "");
        if (frame.kind == static_cast<std::uint8_t>(FrameKind::Data)) data.append(payload.begin(), payload.end());
    }
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ombrivale::fuzz::GatewayScript gateway;
    Script script(in);
    script.write(gateway);
    gateway.take_writes_in_part(in.ConsumeIntegral<std::uint32_t>());

    auto connected = terminal::TerminalSession::connect(client_key_pair(),
                                                        {.gateway_url = "ws://127.0.0.1:9/",
                                                         .origin = "fuzz://origin",
                                                         .token = "token",
                                                         .grant = keys().grant,
                                                         .agent_public_key = keys().agent_public_key},
                                                        std::chrono::seconds(5));
    if (!connected) {
        if (connected.error().what().empty()) ombrivale::fuzz::broken("refusal without text", "");
        return 0;
    }
    terminal::TerminalSession session = std::move(*connected);
    bool send_failed = !session.open({.term = "xterm-256color",
                                      .sealed_credential = "sealed:e30=",
                                      .command = std::nullopt,
                                      .cols = 80,
                                      .rows = 24,
                                      .tty = false});

    std::string out;
    std::string err;
    std::string attempted;  // every byte the client was asked to send
    std::string sent;       // those of the calls that succeeded
    bool ended = false;
    for (int turn = 0; turn < 4096 && !ended; ++turn) {
        if (in.remaining_bytes() > 0) {
            switch (in.ConsumeIntegralInRange(0, 7)) {
                case 0: {
                    const std::string keys_typed(in.ConsumeIntegralInRange<std::size_t>(0, 40000), 'k');
                    const auto bytes =
                        std::span(reinterpret_cast<const unsigned char*>(keys_typed.data()), keys_typed.size());
                    attempted += keys_typed;
                    if (session.write_data(bytes))
                        sent += keys_typed;
                    else
                        send_failed = true;
                    break;
                }
                case 1: send_failed |= !session.ping(); break;
                case 2: send_failed |= !session.resize(in.ConsumeIntegral<std::uint16_t>(), 24); break;
                default: break;
            }
        }
        auto polled = session.poll(std::chrono::milliseconds::zero());
        if (!polled) {
            if (polled.error().what().empty()) ombrivale::fuzz::broken("poll failure without text", "");
            break;
        }
        std::visit(ombrivale::Overloads{
                       [&](const terminal::Event& event) {
                           std::visit(ombrivale::Overloads{
                                          [&](const terminal::Event::Stdout& output) {
                                              out.append(output.bytes.begin(), output.bytes.end());
                                          },
                                          [&](const terminal::Event::Stderr& output) {
                                              err.append(output.bytes.begin(), output.bytes.end());
                                          },
                                          [](const terminal::Event::ExecConfirmed&) {},
                                          [](const terminal::Event::Exit&) {},
                                      },
                                      event.value);
                       },
                       [](const terminal::Polled::Idle&) {},
                       [&](const terminal::Polled::Closed&) { ended = true; },
                   },
                   polled->value);
    }
    std::move(session).close();

    // Past the first frame that breaks the protocol nothing more comes out, so what did is the
    // output of the frames before it, in order.
    if (!script.out().starts_with(out)) ombrivale::fuzz::broken("output altered", out);
    if (!script.err().starts_with(err)) ombrivale::fuzz::broken("errors altered", err);
    // The stream ends when the script does: a gateway that kept to the protocol has said everything.
    if (script.regular() && gateway.served_everything() && (out != script.out() || err != script.err()))
        ombrivale::fuzz::broken("output lost",
                                std::to_string(out.size()) + " of " + std::to_string(script.out().size()));
    const std::string got = data_the_agent_got(gateway.from_client());
    if (!attempted.starts_with(got) || (!send_failed && got != sent))
        ombrivale::fuzz::broken("sent data altered", std::to_string(got.size()) + " of " + std::to_string(sent.size()));
    return 0;
}
