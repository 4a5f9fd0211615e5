/*
 * Checks the terminal's key agreement, key derivation, frame sealing and grant parsing against
 * fixed vectors computed outside this code, and against malformed input. Data flows from a client
 * scalar and the agent's base64 P-256 key, through shared_secret, to derive_session_keys bound to
 * a grant's jti, giving a sealer and an opener. Their nonces come from frame_nonce(direction,
 * counter) and their additional data is the single frame-kind byte. Refused inputs must yield
 * errors whose messages start with fixed prefixes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/base64.h"
#include "support/byte_text.h"
#include "terminal/crypto.h"
#include "terminal/frames.h"
#include "terminal/grant.h"

namespace ombrivale::terminal {
namespace {

using ombrivale::testing::bytes_of;
using ombrivale::testing::hex_of;

// Computed by tests/peers/terminal-vectors.js with node's crypto, independently of our code.
constexpr const char* client_scalar = "1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f";
constexpr const char* client_public_key =
    "046bf85d5fe84598b10ca6199ec09ccd7d35dcd7195fdd1dc7737a0c67006ef251b952f25eec1deed1fca191838990466357d314adfb7e9760"
    "b8d9afc8f39a95ad";
// The agent key in both point encodings, as base64; both must lead to one shared secret.
constexpr const char* agent_key_uncompressed =
    "BPHk34PUnJe/Au1Eo8a2J36AE20rCNcQG/7IM1Gsmk2CGwYC0LT5KnIwJ9QRfominr6qGbSXEp9XkgFak80Iz/E=";
constexpr const char* agent_key_compressed = "A/Hk34PUnJe/Au1Eo8a2J36AE20rCNcQG/7IM1Gsmk2C";
constexpr const char* shared_secret_hex = "9b773e456e95c9ef04054bdd637a738801a5fc1015bd2b5d24b2c03885c9e9a8";
// Passed to derive_session_keys with the shared secret, so the session keys depend on the grant as
// well.
constexpr const char* jti = "grant-7f3a";
constexpr const char* client_to_agent_hex = "8ed0f3867d86c7199fa7d69ea9097fac8461eb4146b1633923e03779fa42f598";
constexpr const char* agent_to_client_hex = "cae957c1bf7714f5f052cbaabe3e1c6d2e00d4a75c20b0b223a9bfb9c07a618b";
// DATA "ls -l\n", client to agent, counter 0.
constexpr const char* client_data_sealed = "f4e298a40d33929922c37f3002e0963210b5bcfb45f6";
// STDERR "falhou", agent to client, counter 7.
constexpr const char* agent_stderr_sealed = "44cea0ab0ad6fd2600b71af3bd36fcdbf985ecf8adf9";
// Empty PING, client to agent, counter 3.
constexpr const char* client_ping_sealed = "a3201b64706fd41ff547a9db65bcaa40";

// Reads pairs of hex digits; the i + 1 bound drops a trailing odd digit, so "abc" yields the
// single byte 0xab.
std::vector<unsigned char> from_hex(std::string_view hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Uses the first byte of the FrameKind object itself as the one-byte additional data.
std::span<const unsigned char> kind_byte(const FrameKind& kind) {
    return {reinterpret_cast<const unsigned char*>(&kind), 1};
}

// Uses EXPECT because gtest's ASSERT macros can only be used in functions returning void.
SessionKeys derive_vector_keys() {
    SecretBytes shared(from_hex(shared_secret_hex));
    auto keys = derive_session_keys(shared, jti);
    EXPECT_TRUE(keys) << keys.error().what();
    return std::move(*keys);
}

TEST(TerminalKeysTest, SharedSecretMatchesTheIndependentVectorForBothPointForms) {
    const SecretBytes secret(from_hex(client_scalar));
    for (const char* form : {agent_key_uncompressed, agent_key_compressed}) {
        SCOPED_TRACE(form);
        const auto agent = decode_agent_key(form);
        ASSERT_TRUE(agent) << agent.error().what();
        EXPECT_EQ(hex_of(shared_secret(secret, *agent).span()), shared_secret_hex);
    }
}

TEST(TerminalKeysTest, DerivationMatchesTheVectorAndWipesTheSharedSecret) {
    SecretBytes shared(from_hex(shared_secret_hex));
    auto keys = derive_session_keys(shared, jti);
    ASSERT_TRUE(keys) << keys.error().what();
    EXPECT_EQ(hex_of(keys->client_to_agent.span()), client_to_agent_hex);
    EXPECT_EQ(hex_of(keys->agent_to_client.span()), agent_to_client_hex);
    // derive_session_keys takes the secret by reference and zeroes it, so 64 zero hex digits are
    // expected afterwards.
    EXPECT_EQ(hex_of(shared.span()), std::string(64, '0'));
}

TEST(TerminalKeysTest, CiphersSealAndOpenLikeTheAgent) {
    SessionKeys keys = derive_vector_keys();

    // Sealed output is the ciphertext followed by the tag, so the empty PING seals to the tag
    // alone: 16 bytes, against 22 for the six bytes of "ls -l\n".
    auto data =
        keys.sealer.seal(frame_nonce(Direction::ClientToAgent, 0), kind_byte(FrameKind::Data), bytes_of("ls -l\n"));
    ASSERT_TRUE(data);
    EXPECT_EQ(hex_of(*data), client_data_sealed);
    auto ping = keys.sealer.seal(frame_nonce(Direction::ClientToAgent, 3), kind_byte(FrameKind::Ping), {});
    ASSERT_TRUE(ping);
    EXPECT_EQ(hex_of(*ping), client_ping_sealed);

    const std::vector<unsigned char> sealed = from_hex(agent_stderr_sealed);
    // The opener fills a caller-sized buffer of exactly the plaintext length: 22 sealed bytes
    // minus the tag leave the 6 bytes of "falhou".
    std::vector<unsigned char> opened(sealed.size() - tag_size);
    auto result =
        keys.opener.open(frame_nonce(Direction::AgentToClient, 7), kind_byte(FrameKind::Stderr), sealed, opened);
    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(opened, bytes_of("falhou"));
}

TEST(TerminalKeysTest, OpeningRefusesAnyChangeToWhatTheTagCovers) {
    struct Case {
        const char* name;
        Direction direction;
        std::uint64_t counter;
        FrameKind kind;
        std::size_t flipped_byte;  // past the end: nothing flipped
    };
    // Each case changes one input the tag covers: direction and counter go into the nonce, kind is
    // the additional data, and bytes 0 and 21 of the 22-byte frame lie in the ciphertext and the
    // tag. A flipped_byte of 99 is past the end, so those cases leave the bytes alone.
    const Case cases[] = {
        {"the client's direction byte", Direction::ClientToAgent, 7, FrameKind::Stderr, 99},
        {"another counter", Direction::AgentToClient, 8, FrameKind::Stderr, 99},
        {"another kind as additional data", Direction::AgentToClient, 7, FrameKind::Data, 99},
        {"a ciphertext byte", Direction::AgentToClient, 7, FrameKind::Stderr, 0},
        {"a tag byte", Direction::AgentToClient, 7, FrameKind::Stderr, 21},
    };
    SessionKeys keys = derive_vector_keys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sealed = from_hex(agent_stderr_sealed);
        if (c.flipped_byte < sealed.size()) sealed[c.flipped_byte] ^= 0x01;
        // Prefilled with 0xAA so the zero check below shows the opener overwrote the buffer on
        // failure instead of leaving it untouched.
        std::vector<unsigned char> opened(sealed.size() - tag_size, 0xAA);
        const auto result = keys.opener.open(frame_nonce(c.direction, c.counter), kind_byte(c.kind), sealed, opened);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().what(), "tag de autenticação inválida");
        // Nothing of a forged frame is left where it was opened.
        EXPECT_EQ(opened, std::vector<unsigned char>(opened.size(), 0));
    }
    // Swapped keys: what we seal, our own opener cannot open.
    auto sealed = keys.sealer.seal(frame_nonce(Direction::AgentToClient, 0), kind_byte(FrameKind::Data), bytes_of("x"));
    ASSERT_TRUE(sealed);
    std::vector<unsigned char> opened(1);
    EXPECT_FALSE(
        keys.opener.open(frame_nonce(Direction::AgentToClient, 0), kind_byte(FrameKind::Data), *sealed, opened));
}

TEST(TerminalKeysTest, GeneratedPairsAreFreshAndAgreeWithEachOther) {
    auto first = generate_keypair();
    auto second = generate_keypair();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->public_key(), second->public_key());
    // An uncompressed point starts with 0x04; its 65 bytes give 88 base64 characters, since 65 mod
    // 3 is 2, ending in a single '=' pad.
    EXPECT_EQ(first->public_key()[0], 0x04);
    EXPECT_EQ(first->secret().size(), 32u);

    const std::string first_text = encode_base64(first->public_key());
    EXPECT_EQ(first_text.size(), 88u);
    EXPECT_TRUE(first_text.ends_with('='));
    const auto first_point = decode_agent_key(first_text);
    const auto second_point = decode_agent_key(encode_base64(second->public_key()));
    ASSERT_TRUE(first_point && second_point);
    // Each side combines its own secret with the other's decoded point, so equal results show the
    // two pairs agree.
    EXPECT_EQ(hex_of(shared_secret(first->secret(), *second_point).span()),
              hex_of(shared_secret(second->secret(), *first_point).span()));
}

TEST(TerminalKeysTest, AgentKeyMustBeBase64OfAPointOnTheCurve) {
    // Both mutations start from a valid point: flipping the last bit moves it off the curve, and
    // 0x06 as first byte gives the hybrid encoding.
    auto off_curve = from_hex(client_public_key);
    off_curve.back() ^= 0x01;
    auto hybrid = from_hex(client_public_key);
    hybrid[0] = 0x06;
    struct Case {
        const char* name;
        std::string text;
        const char* message_start;
    };
    // Base64 is checked before the point: the unpadded text fails as base64, while an empty string
    // and "AA==" decode and then fail as points.
    const Case cases[] = {
        {"not base64", "não-base64", "base64 inválido: "},
        {"base64 without padding", "A/Hk34PUnJe/Au1Eo8a2J36AE20rCNcQG/7IM1Gsmk2", "base64 inválido: "},
        {"empty", "", "chave pública P-256 inválida: "},
        {"point at infinity", "AA==", "chave pública P-256 inválida: "},
        {"hybrid form", encoding::encode_base64(hybrid), "chave pública P-256 inválida: "},
        {"off the curve", encoding::encode_base64(off_curve), "chave pública P-256 inválida: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto agent = decode_agent_key(c.text);
        ASSERT_FALSE(agent);
        EXPECT_TRUE(agent.error().what().starts_with(c.message_start)) << agent.error().what();
    }
}

// Builds grant payloads in the URL-safe alphabet, to be used as the middle piece of a JWT.
std::string b64url(std::string_view text) { return encoding::encode_base64url(bytes_of(text)); }

TEST(GrantJtiTest, ReadsTheJtiOfThePayloadOnly) {
    struct Case {
        const char* name;
        std::string grant;
        const char* result;  // the jti, or the whole error message
        bool ok;
    };
    // Only the second dot-separated piece is decoded. A missing third piece, extra pieces and
    // trailing '=' padding are accepted, while standard-alphabet characters, non-JSON text, a jti
    // that is not a string or is empty, and a payload that is not an object are refused. The first
    // piece can be anything, as "x." shows.
    const Case cases[] = {
        {"vector grant", "eyJhbGciOiJFUzI1NiJ9.eyJqdGkiOiJncmFudC03ZjNhIiwic3ViIjoidTEifQ.c2ln", "grant-7f3a", true},
        {"no third piece", "x." + b64url(R"({"jti":"j1"})"), "j1", true},
        {"further pieces ignored", "x." + b64url(R"({"jti":"j2"})") + ".s.t", "j2", true},
        {"padded payload", "x." + b64url(R"({"jti":"j3"})") + "==.s", "j3", true},
        {"no dot", "semponto", "grant: formato de JWT inválido", false},
        {"standard alphabet", "x.ab+/.s", "base64url inválido: ", false},
        {"not JSON", "x." + b64url("jti") + ".s", "expected value at line 1 column 1", false},
        {"numeric jti", "x." + b64url(R"({"jti":7})"), "grant sem jti", false},
        {"empty jti", "x." + b64url(R"({"jti":""})"), "grant sem jti", false},
        {"no jti", "x." + b64url(R"({"sub":"u"})"), "grant sem jti", false},
        {"not an object", "x." + b64url(R"(["jti"])"), "grant sem jti", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = grant_jti(c.grant);
        // ok decides which side of the result is compared; errors are matched by prefix, so either
        // a whole message or a prefix fits.
        ASSERT_EQ(read.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*read, c.result);
        } else {
            EXPECT_TRUE(read.error().what().starts_with(c.result)) << read.error().what();
        }
    }
}

}  // namespace
}  // namespace ombrivale::terminal
