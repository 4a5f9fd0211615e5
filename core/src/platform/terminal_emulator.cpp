#include "platform/terminal_emulator.h"

#include "session_launch/child_process.h"

namespace ombrivale::platform {

namespace {

class XTerminalEmulator final : public TerminalEmulator {
public:
    Result<void> run(const std::filesystem::path& script) override {
        // The started child is waited for by a thread of its own, whether or not we look.
        OMB_TRY(session_launch::spawn_inheriting({"x-terminal-emulator", "-e", script.string()}));
        return {};
    }
};

}  // namespace

std::unique_ptr<TerminalEmulator> x_terminal_emulator() { return std::make_unique<XTerminalEmulator>(); }

}  // namespace ombrivale::platform
