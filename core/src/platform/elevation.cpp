#include "platform/elevation.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <system_error>
#include <utility>

#include "session_launch/child_process.h"

namespace ombrivale::platform {

namespace {

// How a child ended, in the words of the message users and support already know:
// "exit status: 1", "signal: 9 (SIGKILL)".
std::string ending_text(int status) {
    if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        std::string text = "signal: " + std::to_string(WTERMSIG(status));
        if (const char* name = ::sigabbrev_np(WTERMSIG(status))) text += std::string(" (SIG") + name + ")";
        if (WCOREDUMP(status)) text += " (core dumped)";
        return text;
    }
    return "wait status: " + std::to_string(status);
}

class PkexecElevation final : public Elevation {
public:
    explicit PkexecElevation(std::filesystem::path program) : program_(std::move(program)) {}

    Result<void> run(const std::vector<std::string>& argv) override {
        std::vector<std::string> command{program_.string()};
        command.insert(command.end(), argv.begin(), argv.end());
        const session_launch::ChildProcess child = OMB_TRY(session_launch::spawn_inheriting(command));
        const int status = child.wait();
        if (status == -1) return fail(std::make_error_code(std::errc::no_child_process).message());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
        return fail(program_.filename().string() + " saiu com " + ending_text(status));
    }

private:
    std::filesystem::path program_;
};

}  // namespace

std::unique_ptr<Elevation> pkexec_elevation(std::filesystem::path program) {
    return std::make_unique<PkexecElevation>(std::move(program));
}

}  // namespace ombrivale::platform
