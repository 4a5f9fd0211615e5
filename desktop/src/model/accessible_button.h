#pragma once

namespace ombrivale::desktop {

// The application's buttons (KeyButton.qml and every button built on it) as screen readers meet
// them: what the button's `Accessible` properties say, what its `spokenRole` says it is, and
// disabled, with nothing to do, while the button is. Qt Quick 6.4 tells no item as disabled, so a
// dimmed button that ignores every key was announced as one that works. An item's accessible is
// made the first time anyone asks for it, as the item is built: this goes in once per process,
// before the views load.
void install_button_accessibles();

}  // namespace ombrivale::desktop
