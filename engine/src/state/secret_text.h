#pragma once

#include <memory>
#include <string_view>

#include "secret/secret.h"

namespace ombrivale::state {

// A secret the user types into a dialog (a password, a private key, a passphrase). The bytes sit in
// one wiping buffer that the action, the state, the effect and every snapshot share: copying a
// SecretText copies a pointer, never the text, and the last holder to let go wipes it. It has no
// stream operator and no conversion to std::string; `view()` is the one way to read it, meant for
// the last step (a request body, the text field that shows it).
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view typed)
        : secret_(typed.empty() ? nullptr : std::make_shared<const SecretString>(typed)) {}

    std::string_view view() const { return secret_ ? secret_->view() : std::string_view{}; }
    bool empty() const { return view().empty(); }

    bool operator==(const SecretText& other) const { return view() == other.view(); }

private:
    std::shared_ptr<const SecretString> secret_;
};

}  // namespace ombrivale::state
