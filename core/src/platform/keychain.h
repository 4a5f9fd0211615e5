#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "error/error.h"
#include "secret/secret.h"

namespace ombrivale::platform {

// One generic-password item of the user's keychain, named by service and account.
struct KeychainItem {
    std::string_view service;
    std::string_view account;
};

// The user's keychain, reduced to what the login vault needs. Errors are the store's own, without
// context. Implementations may be used from several threads at once.
class Keychain {
public:
    virtual ~Keychain() = default;
    // The item's value, or nullopt when there is no such item.
    virtual Result<std::optional<SecretBytes>> get(const KeychainItem& item) = 0;
    // Creates the item or replaces its value.
    virtual Result<void> set(const KeychainItem& item, std::span<const unsigned char> value) = 0;
    // Deletes the item; an item that does not exist counts as deleted.
    virtual Result<void> remove(const KeychainItem& item) = 0;
};

// The Secret Service of the user's session (default collection). There is no fallback store:
// without a Secret Service every call returns the error of reaching it.
std::unique_ptr<Keychain> secret_service_keychain();

}  // namespace ombrivale::platform
