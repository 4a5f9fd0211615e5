#pragma once

#include <optional>
#include <string>

#include "interface/action.h"
#include "interface/snapshot.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

// What fills the main window below the warning strip.
struct StateScreen {
    enum class Kind {
        // The loading placeholder, labelled by `title`.
        Skeleton,
        // A centred screen: symbol (or progress), title, description, notice and one button.
        Message,
        // The catalog's sections.
        Sections,
    };
    Kind kind = Kind::Skeleton;
    std::string symbol;
    TextRef title;
    std::optional<TextRef> description;
    // An address inside the description that the user may need to copy (the sign-in page's, when
    // the browser does not open).
    std::optional<std::string> address;
    // Already translated by the engine.
    std::optional<std::string> notice;
    std::optional<TextRef> button;
    // The button is filled and answers Return.
    bool prominent = false;
    // A progress indicator in place of the symbol.
    bool progress = false;
    // What the button sends.
    std::optional<interface::Action> action;

    bool operator==(const StateScreen&) const = default;
};

// The screen for where the catalog stands; the loading placeholder before the first snapshot. An
// error shows generic texts, and its message only when that names a library that could not be opened.
StateScreen state_screen(const interface::Snapshot* snapshot);

}  // namespace ombrivale::desktop
