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

extern char** environ;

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
        std::string program = program_.string();
        std::vector<char*> args{program.data()};
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const SpawnAttributes attributes;
        pid_t pid = 0;
        if (const int code = ::posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), args.data(), environ);
            code != 0)
            return os_error(code);
        const std::optional<int> status = wait_status(pid);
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
