/*
 * Provides P-256 key agreement and AES-256-GCM framing on OpenSSL. The expected order is
 * generate_keypair, then decode_agent_key on the agent's base64 key, then shared_secret for the
 * x-coordinate, then derive_session_keys. That last step turns the secret into two directional
 * keys with HKDF-SHA256 and wipes it. GcmCipher keeps one encrypt and one decrypt context, each
 * keyed once, and seal and open set only the nonce per frame. Secret scalars live in SecretBytes
 * and in secure-heap bignums.
 */
#include "terminal/crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/obj_mac.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <utility>

#include "encoding/base64.h"
#include "openssl/owned.h"

namespace ombrivale::terminal {

namespace {

using openssl::Bignum;
using openssl::BignumContext;
using openssl::Group;
using openssl::Point;

// Equal to the SHA-256 output length, the size of an HKDF extract.
constexpr std::size_t prk_size = 32;
// One expansion yields both directional keys, the first half and then the second.
constexpr std::size_t expansion_size = 2 * session_key_size;

// The library's reason for the last failure, or a fallback when it left none.
std::string openssl_reason(std::string_view fallback) {
    // ERR_get_error returns the oldest queued error; the rest are cleared so they cannot surface
    // on a later call.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason ? std::string(reason) : std::string(fallback);
}

// NID_X9_62_prime256v1 is the curve P-256.
Group p256() { return Group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)); }

Bignum scalar_of(const SecretBytes& secret) {
    // A secure-heap bignum marked constant-time, since it holds the private scalar; the bytes are
    // read big-endian.
    Bignum scalar(BN_secure_new());
    BN_bin2bn(secret.data(), static_cast<int>(secret.size()), scalar.get());
    BN_set_flags(scalar.get(), BN_FLG_CONSTTIME);
    return scalar;
}

// Drawn afresh until the value is a valid scalar: non-zero and below the group order.
Result<SecretBytes> draw_scalar(const EC_GROUP* group) {
    const BIGNUM* order = EC_GROUP_get0_order(group);
    for (;;) {
        // Each try gets a fresh SecretBytes, so a rejected candidate is wiped when the loop goes
        // round; retries are rare because the P-256 order is close to 2 to the 256th power.
        SecretBytes candidate(scalar_size);
        if (RAND_priv_bytes(candidate.data(), static_cast<int>(candidate.size())) != 1)
            return fail("sem aleatoriedade: " + openssl_reason("fonte aleatória indisponível"));
        const Bignum value = scalar_of(candidate);
        if (!BN_is_zero(value.get()) && BN_cmp(value.get(), order) < 0) return candidate;
    }
}

// Fills the whole PublicKey with the 0x04 prefix followed by X and Y.
PublicKey uncompressed(const EC_GROUP* group, const EC_POINT* point, BN_CTX* ctx) {
    PublicKey out{};
    EC_POINT_point2oct(group, point, POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(), ctx);
    return out;
}

// An uncompressed key is 0x04 plus both coordinates, public_key_size bytes; a compressed key is
// 0x02 or 0x03 plus X, 1 + scalar_size bytes; any other length or prefix is refused.
bool is_sec1_form(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return false;
    if (bytes[0] == 0x04) return bytes.size() == public_key_size;
    return (bytes[0] == 0x02 || bytes[0] == 0x03) && bytes.size() == 1 + scalar_size;
}

}  // namespace

Result<KeyPair> generate_keypair() {
    const Group group = p256();
    SecretBytes secret = OMB_TRY(draw_scalar(group.get()));
    const BignumContext ctx(BN_CTX_new());
    const Bignum scalar = scalar_of(secret);
    const Point point(EC_POINT_new(group.get()));
    // An allocation failure and a failed multiplication are reported alike, with the library's
    // reason.
    if (!ctx || !point || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, ctx.get()) != 1)
        return fail("chave P-256: " + openssl_reason("falha ao calcular a chave pública"));
    return KeyPair(std::move(secret), uncompressed(group.get(), point.get(), ctx.get()));
}

std::string encode_base64(std::span<const unsigned char> bytes) { return encoding::encode_base64(bytes); }

Result<AgentKey> decode_agent_key(std::string_view base64_text) {
    const auto bytes = encoding::decode_base64(base64_text);
    // decode_base64 gives nothing for text outside padded standard base64.
    if (!bytes) return fail("base64 inválido: texto fora do base64 padrão com preenchimento");
    // Only the compressed and uncompressed forms; this also refuses the one-byte encoding of the
    // point at infinity, which would make the shared secret public.
    if (!is_sec1_form(*bytes)) return fail("chave pública P-256 inválida: codificação SEC1 inesperada");

    const Group group = p256();
    const BignumContext ctx(BN_CTX_new());
    const Point point(EC_POINT_new(group.get()));
    // This also rejects points off the curve and decompresses the compressed form; re-encoding
    // below means AgentKey always holds the uncompressed form.
    if (EC_POINT_oct2point(group.get(), point.get(), bytes->data(), bytes->size(), ctx.get()) != 1)
        return fail("chave pública P-256 inválida: " + openssl_reason("ponto fora da curva"));
    return AgentKey{uncompressed(group.get(), point.get(), ctx.get())};
}

// The x-coordinate of our scalar times the agent's point, left-padded with zeros to scalar_size,
// so its length never depends on its value.
SecretBytes shared_secret(const SecretBytes& secret, const AgentKey& agent) {
    const Group group = p256();
    // Secure-heap context, since its temporaries depend on the secret scalar.
    const BignumContext ctx(BN_CTX_secure_new());
    const Point peer(EC_POINT_new(group.get()));
    const Point product(EC_POINT_new(group.get()));
    const Bignum scalar = scalar_of(secret);
    const Bignum x(BN_secure_new());
    SecretBytes shared(scalar_size);
    // The agent's key was checked on decoding, so every step here succeeds.
    EC_POINT_oct2point(group.get(), peer.get(), agent.point.data(), agent.point.size(), ctx.get());
    // EC_POINT_mul computes n·G + m·Q; with n null, this is only scalar × peer.
    EC_POINT_mul(group.get(), product.get(), nullptr, peer.get(), scalar.get(), ctx.get());
    EC_POINT_get_affine_coordinates(group.get(), product.get(), x.get(), nullptr, ctx.get());
    BN_bn2binpad(x.get(), shared.data(), static_cast<int>(shared.size()));
    return shared;
}

// `key` must hold the 32 bytes AES-256 reads, because its size is not passed to OpenSSL.
GcmCipher::GcmCipher(std::span<const unsigned char> key)
    : encrypt_(EVP_CIPHER_CTX_new()), decrypt_(EVP_CIPHER_CTX_new()) {
    // The key schedule is computed here once; each frame then only sets its nonce. A context that
    // could not be made or keyed is left out, and every later use of it fails.
    if (encrypt_ && EVP_EncryptInit_ex2(encrypt_, EVP_aes_256_gcm(), key.data(), nullptr, nullptr) != 1) {
        // exchange nulls the member before the free, so release() later frees nothing twice;
        // freeing null is a no-op.
        EVP_CIPHER_CTX_free(std::exchange(encrypt_, nullptr));
    }
    if (decrypt_ && EVP_DecryptInit_ex2(decrypt_, EVP_aes_256_gcm(), key.data(), nullptr, nullptr) != 1) {
        EVP_CIPHER_CTX_free(std::exchange(decrypt_, nullptr));
    }
}

GcmCipher::~GcmCipher() { release(); }

// The moved-from cipher keeps null contexts, so its destructor frees nothing and its seal and open
// fail.
GcmCipher::GcmCipher(GcmCipher&& other) noexcept
    : encrypt_(std::exchange(other.encrypt_, nullptr)), decrypt_(std::exchange(other.decrypt_, nullptr)) {}

GcmCipher& GcmCipher::operator=(GcmCipher&& other) noexcept {
    if (this != &other) {
        release();
        encrypt_ = std::exchange(other.encrypt_, nullptr);
        decrypt_ = std::exchange(other.decrypt_, nullptr);
    }
    return *this;
}

void GcmCipher::release() {
    // Freeing a context cleanses its key schedule.
    EVP_CIPHER_CTX_free(encrypt_);
    EVP_CIPHER_CTX_free(decrypt_);
}

Result<std::vector<unsigned char>> GcmCipher::seal(const Nonce& nonce, std::span<const unsigned char> aad,
                                                   std::span<const unsigned char> plaintext) {
    // The ciphertext is as long as the plaintext and is followed by the tag: a 100-byte plaintext
    // gives 100 + tag_size bytes, with the tag at offset 100.
    std::vector<unsigned char> sealed(plaintext.size() + tag_size);
    int written = 0;
    int last = 0;
    // Initialising with only a nonce keeps the key schedule and restarts GCM. The AAD pass has
    // null output, and Final must run before the tag can be read. Each nonce must be used only
    // once per key.
    const bool ok = encrypt_ && EVP_EncryptInit_ex2(encrypt_, nullptr, nullptr, nonce.data(), nullptr) == 1 &&
                    EVP_EncryptUpdate(encrypt_, nullptr, &written, aad.data(), static_cast<int>(aad.size())) == 1 &&
                    EVP_EncryptUpdate(encrypt_, sealed.data(), &written, plaintext.data(),
                                      static_cast<int>(plaintext.size())) == 1 &&
                    EVP_EncryptFinal_ex(encrypt_, sealed.data() + written, &last) == 1 &&
                    EVP_CIPHER_CTX_ctrl(encrypt_, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size),
                                        sealed.data() + plaintext.size()) == 1;
    if (!ok) return fail(openssl_reason("AES-GCM falhou"));
    return sealed;
}

Result<void> GcmCipher::open(const Nonce& nonce, std::span<const unsigned char> aad,
                             std::span<const unsigned char> sealed, std::span<unsigned char> plaintext) {
    // A frame of exactly tag_size bytes carries an empty plaintext.
    if (sealed.size() < tag_size) return fail("frame menor que a tag");
    const std::size_t length = sealed.size() - tag_size;
    // The caller sizes `plaintext` as sealed.size() - tag_size.
    if (plaintext.size() != length) return fail("espaço para o texto aberto não confere");
    // The tag is only read; the const_cast is for the control call's plain pointer.
    auto* tag = const_cast<unsigned char*>(sealed.data() + length);
    int written = 0;
    int last = 0;
    const bool ok = decrypt_ && EVP_DecryptInit_ex2(decrypt_, nullptr, nullptr, nonce.data(), nullptr) == 1 &&
                    EVP_DecryptUpdate(decrypt_, nullptr, &written, aad.data(), static_cast<int>(aad.size())) == 1 &&
                    EVP_DecryptUpdate(decrypt_, plaintext.data(), &written, sealed.data(), static_cast<int>(length)) ==
                        1 &&
                    EVP_CIPHER_CTX_ctrl(decrypt_, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag) == 1;
    if (!ok) return fail(openssl_reason("AES-GCM falhou"));
    // Update has already written unauthenticated plaintext, so a tag mismatch must erase it.
    if (EVP_DecryptFinal_ex(decrypt_, plaintext.data() + written, &last) != 1) {
        // Clears the expected failure so it does not become the reason for a later, unrelated
        // error.
        ERR_clear_error();
        // Nothing of a forged frame may reach the caller.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return fail("tag de autenticação inválida");
    }
    return {};
}

// HKDF extract with `jti` as the salt and `shared` as the key material, then expand with
// protocol_label as the info. The first session_key_size bytes are the client-to-agent key and the
// rest the agent-to-client key. `shared` is wiped right after the extract.
Result<SessionKeys> derive_session_keys(SecretBytes& shared, std::string_view jti) {
    openssl::Kdf hkdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    openssl::KdfContext ctx(hkdf ? EVP_KDF_CTX_new(hkdf.get()) : nullptr);
    if (!ctx) return fail("HKDF: " + openssl_reason("indisponível"));

    // A writable array because the utf8 parameter takes a plain char pointer; a size of 0 lets
    // OpenSSL take its length itself.
    char digest[] = "SHA256";
    int extract_only = EVP_KDF_HKDF_MODE_EXTRACT_ONLY;
    // Copied into a string because the octet parameter takes a non-const pointer.
    std::string salt(jti);
    const OSSL_PARAM extract_params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &extract_only),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, shared.data(), shared.size()),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes prk(prk_size);
    const bool extracted = EVP_KDF_derive(ctx.get(), prk.data(), prk.size(), extract_params) == 1;
    // Wiped whether or not the extract succeeded, so the caller's secret is cleared on both paths.
    OPENSSL_cleanse(shared.data(), shared.size());
    if (!extracted) return fail("HKDF extract: " + openssl_reason("falhou"));

    int expand_only = EVP_KDF_HKDF_MODE_EXPAND_ONLY;
    std::string info(protocol_label);
    const OSSL_PARAM expand_params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &expand_only),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, prk.data(), prk.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
        OSSL_PARAM_construct_end(),
    };
    // Expanding to 64 bytes from SHA-256 cannot fail; the check is for a broken library.
    SecretBytes expansion(expansion_size);
    // The same context is reused; each derive call sets its mode again from its own parameters.
    if (EVP_KDF_derive(ctx.get(), expansion.data(), expansion.size(), expand_params) != 1)
        return fail("HKDF expand: " + openssl_reason("falhou"));

    // Both spans view `expansion`, which lives until the return; the two SecretBytes copy their
    // halves out of it.
    const auto both = expansion.span();
    SecretBytes client_to_agent(both.first(session_key_size));
    SecretBytes agent_to_client(both.subspan(session_key_size));
    // We seal toward the agent and open what it sends, hence the pairing of keys with ciphers.
    GcmCipher sealer(client_to_agent.span());
    GcmCipher opener(agent_to_client.span());
    return SessionKeys{std::move(client_to_agent), std::move(agent_to_client), std::move(sealer), std::move(opener)};
}

}  // namespace ombrivale::terminal
