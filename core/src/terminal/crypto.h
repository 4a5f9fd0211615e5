#pragma once

#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "secret/secret.h"

// The keys of one terminal conversation. Each connection attempt makes a fresh P-256 key pair; the
// ECDH secret with the agent's key, salted with the grant's identifier, expands into one AES-256-GCM
// key per direction, so the gateway in between never learns them.
namespace ombrivale::terminal {

// The HKDF info; the device agent expands with the same 22 bytes, so changing it breaks every channel.
inline constexpr std::string_view protocol_label = "ombrivale-terminal-v01";

inline constexpr std::size_t scalar_size = 32;
inline constexpr std::size_t public_key_size = 65;  // 04, X, Y
inline constexpr std::size_t session_key_size = 32;
inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t tag_size = 16;

using PublicKey = std::array<unsigned char, public_key_size>;
using Nonce = std::array<unsigned char, nonce_size>;

// Owns the secret scalar, which is wiped when the pair is dropped.
class KeyPair {
public:
    KeyPair(SecretBytes secret, const PublicKey& public_key) : secret_(std::move(secret)), public_key_(public_key) {}

    const SecretBytes& secret() const { return secret_; }
    const PublicKey& public_key() const { return public_key_; }

private:
    SecretBytes secret_;
    PublicKey public_key_;
};

// A fresh pair from the operating system's random source; fails only when that source does.
Result<KeyPair> generate_keypair();

// Standard alphabet with "=" padding: the form of "browserPublicKey" and "bpk".
std::string encode_base64(std::span<const unsigned char> bytes);

// The agent's public key, checked to be a point of P-256 other than infinity, kept uncompressed.
struct AgentKey {
    PublicKey point;
};

// From the token's "agentPublicKey": base64 of a compressed or uncompressed SEC1 point.
Result<AgentKey> decode_agent_key(std::string_view base64_text);

// The X coordinate of the ECDH product, 32 bytes big-endian.
SecretBytes shared_secret(const SecretBytes& secret, const AgentKey& agent);

// AES-256-GCM under one key, set up once so that each frame only changes the nonce.
class GcmCipher {
public:
    explicit GcmCipher(std::span<const unsigned char> key);
    ~GcmCipher();
    GcmCipher(GcmCipher&& other) noexcept;
    GcmCipher& operator=(GcmCipher&& other) noexcept;
    GcmCipher(const GcmCipher&) = delete;
    GcmCipher& operator=(const GcmCipher&) = delete;

    // Ciphertext followed by the tag; `aad` is authenticated, not encrypted.
    Result<std::vector<unsigned char>> seal(const Nonce& nonce, std::span<const unsigned char> aad,
                                            std::span<const unsigned char> plaintext);
    // Opens ciphertext-then-tag into `plaintext`, as long as the ciphertext, so that the caller
    // chooses where it lands. When the tag does not match, the error comes back and `plaintext`
    // holds only zeros.
    Result<void> open(const Nonce& nonce, std::span<const unsigned char> aad, std::span<const unsigned char> sealed,
                      std::span<unsigned char> plaintext);

private:
    void release();

    EVP_CIPHER_CTX* encrypt_ = nullptr;
    EVP_CIPHER_CTX* decrypt_ = nullptr;
};

struct SessionKeys {
    SecretBytes client_to_agent;
    SecretBytes agent_to_client;
    GcmCipher sealer;  // client_to_agent
    GcmCipher opener;  // agent_to_client
};

// HKDF-SHA256 with the jti as salt and `protocol_label` as info. Wipes `shared` once extracted.
Result<SessionKeys> derive_session_keys(SecretBytes& shared, std::string_view jti);

}  // namespace ombrivale::terminal
