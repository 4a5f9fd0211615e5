#include "platform/terminal_emulator.h"

#include <spawn.h>

#include <string>

#include "error/os_error.h"
#include "platform/spawn.h"

extern char** environ;

namespace ombrivale::platform {

namespace {

class XTerminalEmulator final : public TerminalEmulator {
public:
    Result<void> run(const std::filesystem::path& script) override {
        const SpawnAttributes attributes;
        std::string program = "x-terminal-emulator";
        std::string option = "-e";
        std::string path = script.string();
        char* argv[] = {program.data(), option.data(), path.data(), nullptr};
        pid_t pid = 0;
        if (const int code = ::posix_spawnp(&pid, program.c_str(), nullptr, attributes.get(), argv, environ); code != 0)
            return os_error(code);
        reap_in_background(pid);
        return {};
    }
};

}  // namespace

std::unique_ptr<TerminalEmulator> x_terminal_emulator() { return std::make_unique<XTerminalEmulator>(); }

}  // namespace ombrivale::platform
