/*
 * Runs the caller's command through the elevation program and waits for both the prompt and the
 * command. The program's path goes first, with the caller's arguments after it. Only an ordinary
 * exit with status 0 counts as success; every other outcome becomes a text for the user.
 */
#include "platform/elevation.h"

#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "error/os_error.h"
#include "platform/spawn.h"

namespace ombrivale::platform {

namespace {

class PkexecElevation final : public Elevation {
public:
    explicit PkexecElevation(std::filesystem::path program) : program_(std::move(program)) {}

    Result<void> run(const std::vector<std::string>& argv) override {
        // The program's path is the child's argv[0], so argv {"/usr/bin/x", "y"} runs as
        // "/usr/bin/pkexec /usr/bin/x y".
        std::vector<std::string> args{program_.string()};
        args.insert(args.end(), argv.begin(), argv.end());
        const pid_t pid = OMB_TRY(ChildStart().spawn(args));
        const std::optional<int> status = wait_status(pid);
        // With no status, whether the user agreed or the command ran cannot be told, so the error
        // uses the system's text for a missing child process.
        if (!status) return fail(std::make_error_code(std::errc::no_child_process).message());
        if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
        return fail(program_.filename().string() + " saiu com " + ending_text(*status));
    }

private:
    std::filesystem::path program_;
};

}  // namespace

std::unique_ptr<Elevation> pkexec_elevation(std::filesystem::path program) {
    return std::make_unique<PkexecElevation>(std::move(program));
}

}  // namespace ombrivale::platform
