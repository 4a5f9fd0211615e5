#include "update/image_check.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <vector>

#include "encoding/base64.h"
#include "openssl/owned.h"
#include "text/unicode.h"
#include "update/hex.h"

namespace ombrivale::update {

namespace {

constexpr std::size_t point_size = 65;  // 04, X, Y
constexpr unsigned char uncompressed_tag = 0x04;

using openssl::Pkey;
using openssl::PkeyContext;

Result<std::vector<unsigned char>> base64_of(std::string_view text, std::string_view what) {
    auto bytes = encoding::decode_base64(text::trim_white_space(text));
    if (!bytes)
        return fail(
            Error::msg("base64 inválido: texto fora do base64 padrão com preenchimento").context(std::string(what)));
    return std::move(*bytes);
}

// The P-256 public key of an uncompressed point; none for a point the curve does not hold.
Pkey p256_key(std::span<const unsigned char> point) {
    PkeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    char group[] = "prime256v1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<unsigned char*>(point.data()),
                                          point.size()),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, const_cast<OSSL_PARAM*>(params)) != 1)
        return nullptr;
    return Pkey(key);
}

// ECDSA with SHA-256 over the image, given the image's digest: the same check as over the whole
// image, without reading it a second time.
bool signature_verifies(const Sha256& digest, std::span<const unsigned char> signature,
                        std::span<const unsigned char> point) {
    const Pkey key = p256_key(point);
    if (!key) return false;
    PkeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_verify(ctx.get(), signature.data(), signature.size(), digest.data(), digest.size()) == 1;
}

}  // namespace

void Sha256Hasher::ContextDeleter::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

Result<Sha256Hasher> Sha256Hasher::create() {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return fail("SHA-256 indisponível");
    return Sha256Hasher(std::move(ctx));
}

void Sha256Hasher::update(std::span<const unsigned char> bytes) {
    EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
}

Sha256 Sha256Hasher::finish() {
    Sha256 digest{};
    EVP_DigestFinal_ex(ctx_.get(), digest.data(), nullptr);
    return digest;
}

Result<void> check_image(const Sha256& digest, const Announced& announced, std::string_view public_key) {
    const auto expected = hex_decode(text::trim_white_space(announced.sha256));
    if (!expected) return fail("sha256 anunciado em formato inválido");
    if (!std::ranges::equal(*expected, digest)) return fail("sha256 não corresponde ao anunciado");
    const auto signature = OMB_TRY(base64_of(announced.signature, "assinatura em base64 inválida"));
    const auto key = OMB_TRY(base64_of(public_key, "chave pública em base64 inválida"));
    if (key.size() < point_size || key[key.size() - point_size] != uncompressed_tag)
        return fail("chave pública em formato inesperado");
    if (!signature_verifies(digest, signature, std::span(key).last(point_size))) return fail("assinatura inválida");
    return {};
}

}  // namespace ombrivale::update
