// Arbitrary bytes through the stored-login reader: the vault's text comes from the keychain or a
// file that anything running as the user can change. An accepted login, written back, must read
// back the same, and its key must decode or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "identity/stored.h"
#include "invariants.h"

namespace {

using ombrivale::fuzz::broken;

bool same(const ombrivale::identity::Stored& a, const ombrivale::identity::Stored& b) {
    return a.issuer == b.issuer && a.refresh_token.view() == b.refresh_token.view() &&
           a.dpop_key.view() == b.dpop_key.view() && a.session == b.session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto stored = ombrivale::identity::read_stored(text);
    if (!stored) {
        ombrivale::fuzz::check_position(text, stored.error().what());
        return 0;
    }
    auto written = ombrivale::identity::stored_json(*stored);
    auto again = ombrivale::identity::read_stored(written.view());
    if (!again) broken("written login does not read back", again.error().what());
    if (!same(*stored, *again)) broken("written login reads back different", stored->issuer);
    (void)ombrivale::identity::decode_dpop_key(*stored);
    return 0;
}
