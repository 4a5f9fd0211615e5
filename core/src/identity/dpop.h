#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.h"
#include "secret/secret.h"

// DPoP (RFC 9449): the P-256 key the tokens are bound to and the proofs signed with it. The key
// travels as its PKCS#8 document of exactly `dpop_key_size` bytes: a fixed DER prefix, the 32-byte
// private scalar, a fixed tag and the uncompressed public point.
namespace ombrivale::identity {

inline constexpr std::size_t dpop_key_size = 138;

// A new key pair as its PKCS#8 document; "falha ao gerar a chave DPoP" when it cannot be made.
Result<SecretBytes> generate_dpop_key();

// A compact ES256 JWS proving possession of `key` for a POST to `url`, with the server's nonce when
// one is given. Never reused: every proof has its own `jti`. "chave DPoP inválida" when `key` is not
// a P-256 private key in the form above.
Result<std::string> dpop_proof(std::span<const unsigned char> key, std::string_view url,
                               std::optional<std::string_view> nonce);

}  // namespace ombrivale::identity
