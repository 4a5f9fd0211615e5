#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain.h"

namespace ombrivale::testing {

// A keychain in memory. Once told to refuse, every call fails with that text, as a store that is
// locked or unreachable would.
class FakeKeychain final : public platform::Keychain {
public:
    Result<std::optional<SecretBytes>> get(const platform::KeychainItem& item) override;
    Result<void> set(const platform::KeychainItem& item, std::span<const unsigned char> value) override;
    Result<void> remove(const platform::KeychainItem& item) override;

    void refuse_with(std::optional<std::string> message);

private:
    using Key = std::pair<std::string, std::string>;
    static Key key_of(const platform::KeychainItem& item) {
        return {std::string(item.service), std::string(item.account)};
    }

    std::mutex mutex_;
    std::map<Key, SecretBytes> items_;
    std::optional<std::string> refusal_;
};

}  // namespace ombrivale::testing
