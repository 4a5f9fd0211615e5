#include "platform/relaunch.h"

#include <spawn.h>

#include <string>
#include <system_error>
#include <thread>

#include "error/os_error.h"
#include "platform/spawn.h"

extern char** environ;

namespace ombrivale::platform {

namespace {

class SessionRelauncher final : public Relauncher {
public:
    Result<void> start(const std::filesystem::path& executable) override {
        const SpawnAttributes attributes(POSIX_SPAWN_SETSID);
        std::string program = executable.string();
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        if (const int code = ::posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv, environ); code != 0)
            return os_error(code);
        // The caller ends soon after; without a thread the child is only a zombie until then.
        try {
            std::thread([pid] { wait_status(pid); }).detach();
        } catch (const std::system_error&) {
        }
        return {};
    }
};

}  // namespace

std::unique_ptr<Relauncher> session_relauncher() { return std::make_unique<SessionRelauncher>(); }

}  // namespace ombrivale::platform
