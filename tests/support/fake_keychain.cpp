#include "support/fake_keychain.h"

namespace ombrivale::testing {

Result<std::optional<SecretBytes>> FakeKeychain::get(const platform::KeychainItem& item) {
    std::lock_guard lock(mutex_);
    if (refusal_) return fail(*refusal_);
    auto found = items_.find(key_of(item));
    if (found == items_.end()) return std::nullopt;
    return SecretBytes(found->second.span());
}

Result<void> FakeKeychain::set(const platform::KeychainItem& item, std::span<const unsigned char> value) {
    std::lock_guard lock(mutex_);
    if (refusal_) return fail(*refusal_);
    items_.insert_or_assign(key_of(item), SecretBytes(value));
    return {};
}

Result<void> FakeKeychain::remove(const platform::KeychainItem& item) {
    std::lock_guard lock(mutex_);
    if (refusal_) return fail(*refusal_);
    items_.erase(key_of(item));
    return {};
}

void FakeKeychain::refuse_with(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    refusal_ = std::move(message);
}

}  // namespace ombrivale::testing
