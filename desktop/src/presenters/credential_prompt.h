#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interface/action.h"
#include "interface/snapshot.h"

// The credential prompt shown before a connection: pick a stored credential, or type one.
namespace ombrivale::desktop {

// A row of the stored-credential picker: a stored credential by its identity label, or the row
// that chooses to type another credential (no id).
struct PickerRow {
    std::optional<std::string> id;
    // "DOMAIN\user" or the user name, on one line (`text::one_line`); empty for the other-credential row.
    std::string identity;

    bool operator==(const PickerRow&) const = default;
};

struct PromptLook {
    enum class Stored {
        // The stored credentials are still being fetched.
        Loading,
        Picker,
        // None stored, none could be fetched, or the workspace keeps none.
        Nothing,
    };
    Stored stored = Stored::Loading;
    // The stored credentials in the engine's order, then the other-credential row.
    std::vector<PickerRow> picker;
    // The row of the chosen credential (the other-credential row while typing); none when the
    // chosen id is not listed.
    std::optional<std::size_t> chosen;
    // The user name, password and domain fields: only while no stored credential is chosen.
    bool typed_fields = true;
    bool store_toggle = false;
    // Among the typed fields the keyboard starts on the first to fill: the password once the user
    // name is there (a prompt opened again after the service refused a credential), else the name.
    bool starts_on_password = false;
    // The password is what the prompt's error is about: marked as wrong while it is empty.
    bool password_invalid = false;

    bool operator==(const PromptLook&) const = default;
};

PromptLook prompt_look(const interface::CredentialDialog& dialog);

// What choosing a picker row sends.
interface::Action picker_choice(const PickerRow& row);

}  // namespace ombrivale::desktop
