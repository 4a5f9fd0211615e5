#pragma once

namespace ombrivale::interface {

// An order from the core to the application shell, delivered apart from snapshots.
enum class ShellEvent {
    // The workspace switcher has just opened: its search field takes the keyboard focus.
    focusWorkspaceSearch,
    // The user confirmed installing the downloaded update: quit, which installs it.
    quit,
};

}  // namespace ombrivale::interface
