#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/error.h"
#include "terminal/crypto.h"
#include "terminal/event.h"

// The channel's wire format, free of I/O: every frame begins with a 4-byte big-endian length of
// the body that follows. Handshake frames carry compact JSON; every later frame is a kind byte, a
// big-endian counter and the AES-256-GCM ciphertext with its tag.
namespace ombrivale::terminal {

using Bytes = std::vector<unsigned char>;

enum class FrameKind : std::uint8_t {
    Open = 1,
    Data = 2,
    Resize = 3,
    Exit = 4,
    Ping = 6,
    Pong = 7,
    ExecConfirmed = 8,
    Stderr = 9,
    StdinEof = 10,
};

inline constexpr std::size_t length_prefix_size = 4;
inline constexpr std::size_t frame_header_size = 1 + 8;  // kind, counter
inline constexpr std::size_t max_payload_size = 32768;
// The largest body a peer may announce: a full payload with its header and tag.
inline constexpr std::size_t max_frame_body_size = frame_header_size + max_payload_size + tag_size;
inline constexpr std::size_t min_encrypted_body_size = frame_header_size + tag_size;
// Handshake JSON and EXIT payloads.
inline constexpr std::size_t max_json_size = 16384;

enum class Direction : std::uint8_t { ClientToAgent = 1, AgentToClient = 2 };

// Direction byte, three zero bytes, the counter big-endian.
Nonce frame_nonce(Direction direction, std::uint64_t counter);

// Length prefix and compact JSON; refused above `max_json_size`.
Result<Bytes> encode_clear_frame(const nlohmann::ordered_json& value);

// Length prefix, kind, counter and the ciphertext with its tag.
Bytes encode_encrypted_frame(std::uint8_t kind, std::uint64_t counter, std::span<const unsigned char> sealed);

// An encrypted frame body split into its fields; `sealed` points into the body.
struct EncryptedFrame {
    std::uint8_t kind;
    std::uint64_t counter;
    std::span<const unsigned char> sealed;
};

Result<EncryptedFrame> split_encrypted_frame(std::span<const unsigned char> body);

// Reassembles frames from WebSocket messages that may split or bundle them. Complete frames are
// handed out where they lie in the message; only a frame that runs on into the next message is
// copied, and only until it is whole.
class FrameReader {
public:
    // The bytes of one message; they must stay valid until `next` has returned nothing.
    void push(std::span<const unsigned char> bytes);

    // The next complete frame body, valid until the next call; nothing when more bytes are needed.
    // A length above the ceiling is refused as soon as its prefix is there, before its body is
    // waited for.
    Result<std::optional<std::span<const unsigned char>>> next();

private:
    Result<std::optional<std::span<const unsigned char>>> next_carried();
    Result<std::optional<std::span<const unsigned char>>> next_fresh();
    // Moves up to `wanted` bytes from the front of `fresh_` to `carried_`; true when all of them came.
    bool carry(std::size_t wanted);

    std::span<const unsigned char> fresh_;  // what the latest message still holds
    Bytes carried_;                         // a frame begun in an earlier message
    bool carried_handed_out_ = false;
};

// HELLO: protocol version, the token's grant and our public key.
nlohmann::ordered_json hello(std::string_view grant, const PublicKey& public_key);

// Accepts the gateway's answer to HELLO; HELLO_ERR and anything but "v" = 1 are refused.
Result<void> judge_hello_reply(std::span<const unsigned char> body);

// {"cols":c,"rows":r}
Bytes resize_payload(std::uint16_t cols, std::uint16_t rows);

// Read leniently: a "code" that is not a string and an "exit" that is not a 64-bit integer count
// as absent.
Result<Event::Exit> read_exit(std::span<const unsigned char> payload);

}  // namespace ombrivale::terminal
