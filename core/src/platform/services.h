#pragma once

#include <memory>

#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/disk_image.h"
#include "platform/elevation.h"
#include "platform/keychain.h"
#include "platform/relaunch.h"
#include "platform/session_program.h"
#include "platform/terminal_emulator.h"

namespace ombrivale::platform {

// Every facility of the system a program of ours reaches, chosen once in its `main` and handed
// down: no command or effect picks an implementation itself, so each one runs against fakes in a
// test. Copies share the implementations. A test leaves out what its code must not reach.
struct Services {
    std::shared_ptr<Keychain> keychain{};
    std::shared_ptr<Browser> browser{};
    std::shared_ptr<SessionProgram> session_program{};
    std::shared_ptr<Elevation> elevation{};
    std::shared_ptr<TerminalEmulator> terminal_emulator{};
    std::shared_ptr<DiskImage> disk_image{};
    std::shared_ptr<Relauncher> relauncher{};
    std::shared_ptr<const Clock> clock{};
};

// This system's own: the Secret Service, xdg-open, the session program installed beside us,
// pkexec, x-terminal-emulator, unsquashfs, a relaunch in a session of its own and the system clock.
Services system_services();

}  // namespace ombrivale::platform
