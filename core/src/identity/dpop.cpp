#include "identity/dpop.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "identity/random.h"
#include "openssl/owned.h"

namespace ombrivale::identity {

namespace {

constexpr std::array<unsigned char, 36> document_prefix = {0x30, 0x81, 0x87, 0x02, 0x01, 0x00, 0x30, 0x13, 0x06,
                                                           0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01, 0x06,
                                                           0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07,
                                                           0x04, 0x6D, 0x30, 0x6B, 0x02, 0x01, 0x01, 0x04, 0x20};
constexpr std::array<unsigned char, 5> public_key_tag = {0xA1, 0x44, 0x03, 0x42, 0x00};
constexpr std::size_t scalar_size = 32;
constexpr std::size_t scalar_at = document_prefix.size();
constexpr std::size_t tag_at = scalar_at + scalar_size;
constexpr std::size_t point_at = tag_at + public_key_tag.size();
constexpr std::size_t point_size = 65;  // 04, X, Y
constexpr std::size_t coordinate_size = 32;
static_assert(point_at + point_size == dpop_key_size);

using openssl::Pkey;

bool has_document_layout(std::span<const unsigned char> key) {
    return key.size() == dpop_key_size && std::ranges::equal(key.first(scalar_at), document_prefix) &&
           std::ranges::equal(key.subspan(tag_at, public_key_tag.size()), public_key_tag) && key[point_at] == 0x04;
}

// The full check also proves that the public point belongs to the private scalar, so the key in a
// proof's header is the key that signed it.
bool is_valid_pair(EVP_PKEY* key) {
    openssl::PkeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    return ctx && EVP_PKEY_check(ctx.get()) == 1;
}

Result<Pkey> load_key(std::span<const unsigned char> key) {
    if (!has_document_layout(key)) return fail("chave DPoP inválida");
    const unsigned char* cursor = key.data();
    openssl::Pkcs8 info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(key.size())));
    if (!info || cursor != key.data() + key.size()) return fail("chave DPoP inválida");
    Pkey loaded(EVP_PKCS82PKEY(info.get()));
    if (!loaded || !EVP_PKEY_is_a(loaded.get(), "EC") || !is_valid_pair(loaded.get()))
        return fail("chave DPoP inválida");
    return loaded;
}

std::string b64url(std::span<const unsigned char> bytes) { return encoding::encode_base64url(bytes); }
std::string b64url(std::string_view text) {
    return encoding::encode_base64url(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

// Compact, keys in insertion order; invalid UTF-8 cannot reach here (URLs and nonces are ASCII),
// but the writer must not throw on it either.
std::string compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string protected_header(std::span<const unsigned char> point) {
    nlohmann::ordered_json jwk;
    jwk["kty"] = "EC";
    jwk["crv"] = "P-256";
    jwk["x"] = b64url(point.subspan(1, coordinate_size));
    jwk["y"] = b64url(point.subspan(1 + coordinate_size));
    nlohmann::ordered_json header;
    header["typ"] = "dpop+jwt";
    header["alg"] = "ES256";
    header["jwk"] = std::move(jwk);
    return compact(header);
}

Result<std::int64_t> seconds_since_epoch() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return fail("o relógio do sistema está antes de 1970");
    return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

Result<std::string> claims(std::string_view url, std::optional<std::string_view> nonce) {
    nlohmann::ordered_json claims;
    claims["htm"] = "POST";
    claims["htu"] = std::string(url);
    claims["iat"] = OMB_TRY(seconds_since_epoch());
    claims["jti"] = OMB_TRY(random_b64(16));
    if (nonce) claims["nonce"] = std::string(*nonce);
    return compact(claims);
}

// JWS wants r and s as two fixed-size big-endian numbers, not OpenSSL's DER sequence.
Result<std::string> sign_es256(EVP_PKEY* key, std::string_view signing_input) {
    openssl::DigestContext ctx(EVP_MD_CTX_new());
    std::size_t der_size = 0;
    const auto* input = reinterpret_cast<const unsigned char*>(signing_input.data());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &der_size, input, signing_input.size()) != 1)
        return fail("falha ao assinar a prova DPoP");
    std::vector<unsigned char> der(der_size);
    if (EVP_DigestSign(ctx.get(), der.data(), &der_size, input, signing_input.size()) != 1)
        return fail("falha ao assinar a prova DPoP");
    const unsigned char* cursor = der.data();
    openssl::EcdsaSignature sig(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der_size)));
    std::array<unsigned char, 2 * scalar_size> fixed{};
    if (!sig || BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), fixed.data(), scalar_size) != scalar_size ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), fixed.data() + scalar_size, scalar_size) != scalar_size)
        return fail("falha ao assinar a prova DPoP");
    return b64url(fixed);
}

// Fills the scalar and point of the document from a freshly generated key.
bool export_key(EVP_PKEY* key, SecretBytes& document) {
    BIGNUM* raw_scalar = nullptr;
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &raw_scalar) != 1) return false;
    openssl::Bignum scalar(raw_scalar);
    if (BN_bn2binpad(scalar.get(), document.data() + scalar_at, scalar_size) != scalar_size) return false;
    std::size_t written = 0;
    return EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, document.data() + point_at, point_size,
                                           &written) == 1 &&
           written == point_size && document.data()[point_at] == 0x04;
}

}  // namespace

Result<SecretBytes> generate_dpop_key() {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    SecretBytes document(dpop_key_size);
    std::ranges::copy(document_prefix, document.data());
    std::ranges::copy(public_key_tag, document.data() + tag_at);
    if (!key || !export_key(key.get(), document)) return fail("falha ao gerar a chave DPoP");
    return document;
}

Result<std::string> dpop_proof(std::span<const unsigned char> key, std::string_view url,
                               std::optional<std::string_view> nonce) {
    const Pkey loaded = OMB_TRY(load_key(key));
    std::string proof = b64url(protected_header(key.subspan(point_at)));
    proof += '.';
    proof += b64url(OMB_TRY(claims(url, nonce)));
    const std::string signature = OMB_TRY(sign_es256(loaded.get(), proof));
    proof += '.';
    proof += signature;
    return proof;
}

}  // namespace ombrivale::identity
