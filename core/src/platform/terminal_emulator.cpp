/*
 * Opens a terminal window by spawning `x-terminal-emulator -e SCRIPT` through ChildStart with
 * default settings. The emulator is then collected on a detached thread, and its exit status is
 * never looked at.
 */
#include "platform/terminal_emulator.h"

#include <spawn.h>

#include <string>

#include "error/os_error.h"
#include "platform/spawn.h"

namespace ombrivale::platform {

namespace {

class XTerminalEmulator final : public TerminalEmulator {
public:
    Result<void> run(const std::filesystem::path& script) override {
        // The path goes as a single argument with no shell in between, so spaces in it need no
        // quoting.
        const pid_t pid = OMB_TRY(ChildStart().spawn({"x-terminal-emulator", "-e", script.string()}));
        reap_in_background(pid);
        return {};
    }
};

}  // namespace

std::unique_ptr<TerminalEmulator> x_terminal_emulator() { return std::make_unique<XTerminalEmulator>(); }

}  // namespace ombrivale::platform
