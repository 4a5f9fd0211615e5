/*
 * A relauncher that spawns the executable in a new session through ChildStart with
 * POSIX_SPAWN_SETSID. It hands the pid to a detached reaper instead of waiting for the child.
 */
#include "platform/relaunch.h"

#include <spawn.h>

#include <string>

#include "error/os_error.h"
#include "platform/spawn.h"

namespace ombrivale::platform {

namespace {

class SessionRelauncher final : public Relauncher {
public:
    Result<void> start(const std::filesystem::path& executable) override {
        // The argument list holds only the path, which serves as argv[0].
        const pid_t pid = OMB_TRY(ChildStart(POSIX_SPAWN_SETSID).spawn({executable.string()}));
        reap_in_background(pid);
        return {};
    }
};

}  // namespace

std::unique_ptr<Relauncher> session_relauncher() { return std::make_unique<SessionRelauncher>(); }

}  // namespace ombrivale::platform
