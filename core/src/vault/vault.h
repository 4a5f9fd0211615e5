#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "error/error.h"
#include "platform/keychain.h"
#include "secret/secret.h"

// The login vault: one secret text per user (the serialised stored login), kept in the keychain
// item below. A text longer than `direct_limit` bytes goes, encrypted with AES-256-GCM under a key
// drawn for each save, into the overflow file of the data directory, and the item then holds only
// "aes256gcm:" and that key in base64. The errors of the keychain and of the data directory are
// passed on unchanged; a failure to write or remove the overflow file names it.
namespace ombrivale::vault {

inline constexpr std::size_t direct_limit = 2560;

// Stores the secret, replacing what was there. The data directory is checked before anything is
// stored; a direct save removes a leftover overflow file once the item holds the new secret.
Result<void> save(platform::Keychain& keychain, std::string_view secret);

// The stored secret; nullopt when there is no item, or (after a warning in the log) when what is
// stored cannot be read back. Errors only when the keychain itself fails.
Result<std::optional<SecretString>> load(platform::Keychain& keychain);

// Removes the item and then the overflow file; either being absent is success.
Result<void> clear(platform::Keychain& keychain);

// The keychain item of the vault: service "ombrivale", account "offline-token".
platform::KeychainItem native_entry();

// Stores the text as the item's value.
Result<void> set(platform::Keychain& keychain, std::string_view text);

// The overflow file, `offline-token.enc` in the data directory.
Result<std::filesystem::path> enc_path();

// Deletes the file; a file that does not exist counts as deleted, also in a folder that takes no
// change. The error names the file.
Result<void> remove_if_exists(const std::filesystem::path& path);

}  // namespace ombrivale::vault
