#include "vault/vault.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "config/data_dir.h"
#include "encoding/base64.h"
#include "error/os_error.h"
#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "log/log.h"
#include "openssl/owned.h"
#include "text/utf8.h"

namespace ombrivale::vault {
namespace {

constexpr std::string_view log_target = "ombrivale_core::vault";
constexpr std::string_view reference_prefix = "aes256gcm:";
constexpr std::size_t key_size = 32;
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
constexpr mode_t overflow_mode = 0600;
// A stored login is a few kilobytes; its largest part, the refresh token, comes in a token answer
// that is read up to 10 MiB. Anything longer was not written by this program.
constexpr std::size_t max_overflow_bytes = 16 * 1024 * 1024;

std::span<const unsigned char> as_bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

Result<SecretBytes> random_bytes(std::size_t count) {
    SecretBytes bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return fail("sem aleatoriedade");
    return bytes;
}

// The overflow file's content: nonce, ciphertext, tag.
Result<std::vector<unsigned char>> seal(std::span<const unsigned char> key, std::span<const unsigned char> nonce,
                                        std::span<const unsigned char> plaintext) {
    std::vector<unsigned char> sealed(nonce_size + plaintext.size() + tag_size);
    std::copy(nonce.begin(), nonce.end(), sealed.begin());
    openssl::CipherContext ctx(EVP_CIPHER_CTX_new());
    int written = 0, final_written = 0;
    bool ok = ctx && plaintext.size() <= INT_MAX &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), sealed.data() + nonce_size, &written, plaintext.data(),
                                static_cast<int>(plaintext.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), sealed.data() + nonce_size + written, &final_written) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_size,
                                  sealed.data() + nonce_size + plaintext.size()) == 1;
    if (!ok) return fail("falha ao cifrar o token");
    return sealed;
}

// The plaintext of an overflow file, or nullopt when it is too short or fails authentication.
std::optional<SecretString> open_sealed(std::span<const unsigned char> key, std::span<const unsigned char> sealed) {
    if (sealed.size() < nonce_size + tag_size) return std::nullopt;
    auto nonce = sealed.first(nonce_size);
    auto ciphertext = sealed.subspan(nonce_size, sealed.size() - nonce_size - tag_size);
    auto tag = sealed.last(tag_size);
    SecretString plaintext(ciphertext.size());
    auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
    openssl::CipherContext ctx(EVP_CIPHER_CTX_new());
    int written = 0, final_written = 0;
    bool ok =
        ctx && ciphertext.size() <= INT_MAX &&
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        (ciphertext.empty() ||
         EVP_DecryptUpdate(ctx.get(), out, &written, ciphertext.data(), static_cast<int>(ciphertext.size())) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_size, const_cast<unsigned char*>(tag.data())) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + written, &final_written) == 1;
    if (!ok) return std::nullopt;
    return plaintext;
}

bool is_utf8(std::span<const unsigned char> bytes) {
    return text::is_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What an overflow reference's key opens, or nullopt for any reason it cannot be used.
std::optional<SecretString> read_overflow(std::string_view encoded_key) {
    auto decoded = encoding::decode_base64(encoded_key);
    if (!decoded) return std::nullopt;
    SecretBytes key = SecretBytes::adopt(std::move(*decoded));
    if (key.size() != key_size) return std::nullopt;
    auto path = enc_path();
    if (!path) return std::nullopt;
    const auto sealed = fs::read_file(*path, max_overflow_bytes);
    if (!sealed) return std::nullopt;
    auto plaintext = open_sealed(key.span(), as_bytes(*sealed));
    if (!plaintext || !is_utf8(plaintext->bytes())) return std::nullopt;
    return plaintext;
}

std::optional<SecretString> unusable() {
    log::warn(log_target, "o conteúdo do cofre não se lê; tratado como sem login");
    return std::nullopt;
}

Result<void> save_overflow(platform::Keychain& keychain, const std::filesystem::path& path, std::string_view secret) {
    // Key first, then nonce, both new for every save.
    auto key = OMB_TRY(random_bytes(key_size));
    auto nonce = OMB_TRY(random_bytes(nonce_size));
    auto sealed = OMB_TRY(seal(key.span(), nonce.span(), as_bytes(secret)));
    // Written whole and renamed into place, so a crash or a concurrent save never leaves a torn
    // file; always 0600 because it is only as safe as its mode.
    OMB_TRY(fs::replace_file(path, sealed, overflow_mode));
    SecretString reference(reference_prefix);
    reference.append(SecretString::adopt(encoding::encode_base64(key.span())).view());
    return set(keychain, reference.view());
}

}  // namespace

platform::KeychainItem native_entry() { return {"ombrivale", "offline-token"}; }

Result<void> set(platform::Keychain& keychain, std::string_view text) {
    return keychain.set(native_entry(), as_bytes(text));
}

Result<std::filesystem::path> enc_path() { return OMB_TRY(data_dir()) / "offline-token.enc"; }

Result<void> remove_if_exists(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    const int refusal = errno;
    // A read-only file system refuses the removal before it looks for the file: one that is not
    // there was not to be removed.
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0 && errno == ENOENT) return {};
    return os_error(refusal, "não foi possível apagar " + path.string());
}

Result<void> save(platform::Keychain& keychain, std::string_view secret) {
    auto path = OMB_TRY(enc_path());
    if (secret.size() > direct_limit) return save_overflow(keychain, path, secret);
    OMB_TRY(set(keychain, secret));
    // A stale file would otherwise outlive the secret it held.
    return remove_if_exists(path);
}

Result<std::optional<SecretString>> load(platform::Keychain& keychain) {
    auto value = OMB_TRY(keychain.get(native_entry()));
    if (!value) return std::nullopt;
    if (!is_utf8(value->span())) return unusable();
    SecretString text(std::string_view(reinterpret_cast<const char*>(value->data()), value->size()));
    if (!text.view().starts_with(reference_prefix)) return text;
    auto plaintext = read_overflow(text.view().substr(reference_prefix.size()));
    if (!plaintext) return unusable();
    return plaintext;
}

Result<void> clear(platform::Keychain& keychain) {
    OMB_TRY(keychain.remove(native_entry()));
    return remove_if_exists(OMB_TRY(enc_path()));
}

}  // namespace ombrivale::vault
