#pragma once

#include <filesystem>
#include <memory>

#include "error/error.h"

namespace ombrivale::platform {

// The user's terminal application.
class TerminalEmulator {
public:
    virtual ~TerminalEmulator() = default;
    // Opens a new terminal window that runs the executable file `script`. Returns once the
    // emulator has started, without waiting for the window; an error (the system's text) only when
    // it could not be started.
    virtual Result<void> run(const std::filesystem::path& script) = 0;
};

// Debian's `x-terminal-emulator -e SCRIPT`, found through PATH and started without a shell. Every
// emulator behind that name runs an `-e` program directly, so the script needs its shebang and its
// execute bit. The emulator is reaped on a thread of its own, its ending ignored.
std::unique_ptr<TerminalEmulator> x_terminal_emulator();

}  // namespace ombrivale::platform
