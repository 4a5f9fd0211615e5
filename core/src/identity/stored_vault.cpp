#include "identity/stored.h"

#include "log/log.h"
#include "vault/vault.h"

// The stored login's trip through the vault; the text form itself lives beside, free of I/O.
namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";

}  // namespace

Result<void> save_stored(platform::Keychain& keychain, const Stored& stored) {
    return vault::save(keychain, stored_json(stored).view());
}

Result<std::optional<Stored>> load_stored(platform::Keychain& keychain) {
    const auto text = OMB_TRY(vault::load(keychain));
    if (!text) return std::nullopt;
    auto stored = read_stored(text->view());
    if (!stored) {
        log::warn(log_target, "conteúdo do cofre ilegível; tratado como sem login");
        return std::nullopt;
    }
    return std::move(*stored);
}

}  // namespace ombrivale::identity
