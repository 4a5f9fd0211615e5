#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"
#include "platform/keychain.h"
#include "secret/secret.h"

namespace ombrivale::identity {

// The login this computer keeps between runs, shared by both programs through the login vault.
struct Stored {
    // The configured issuer's text at the time of the login.
    std::string issuer;
    // Replaced whenever the provider rotates it.
    SecretString refresh_token;
    // The DPoP key's PKCS#8 document in base64url without padding.
    SecretString dpop_key;
    // The provider's `session_state` of the login; none when it sent none.
    std::optional<std::string> session;
};

// One compact JSON object with exactly the four keys in order; a missing session is null.
SecretString stored_json(const Stored& stored);

// A JSON object with the three required strings; `session` may be a string, null or absent, other
// keys are ignored. A failure is the JSON reader's message with its line and column.
Result<Stored> read_stored(std::string_view text);

// The 138-byte key document `dpop_key` holds.
Result<SecretBytes> decode_dpop_key(const Stored& stored);

// Writes the stored login to the vault, replacing what was there.
Result<void> save_stored(platform::Keychain& keychain, const Stored& stored);

// The stored login; none when there is none, or (after a warning) when the vault's text is not one.
Result<std::optional<Stored>> load_stored(platform::Keychain& keychain);

}  // namespace ombrivale::identity
