#include "platform/disk_image.h"

#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "error/os_error.h"
#include "fs/remove_tree.h"
#include "platform/spawn.h"

extern char** environ;

namespace ombrivale::platform {

namespace {

// Owns the file actions for the length of one start.
class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void open_null(int fd, int flags) { ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0); }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// How the system words an exit status: "exit status: 1", "signal: 9 (SIGKILL)".
std::string exit_text(int status) {
    if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        return "signal: " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    return "wait status: " + std::to_string(status);
}

class UnsquashfsImage final : public DiskImage {
public:
    Result<void> attach(const std::filesystem::path& image, const std::filesystem::path& root) override {
        std::vector<std::string> args = {"unsquashfs", "-no-progress", "-no-xattrs", "-strict-errors", "-d",
                                         root.string(), image.string()};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Errors stay on our standard error; the list of what was extracted is of no use to anyone.
        FileActions actions;
        actions.open_null(STDIN_FILENO, O_RDONLY);
        actions.open_null(STDOUT_FILENO, O_WRONLY);
        const SpawnAttributes attributes;
        pid_t pid = 0;
        if (const int code = ::posix_spawnp(&pid, "unsquashfs", actions.get(), attributes.get(), argv.data(), environ);
            code != 0)
            return fail(Error::msg(std::error_code(code, std::generic_category()).message()).context("falha ao montar o dmg"));
        const auto status = wait_status(pid);
        if (!status) return os_error(errno);
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return fail("unsquashfs saiu com código " + exit_text(*status));
        return {};
    }

    void detach(const std::filesystem::path& root) override { fs::remove_tree(root); }
};

}  // namespace

std::unique_ptr<DiskImage> unsquashfs_disk_image() { return std::make_unique<UnsquashfsImage>(); }

}  // namespace ombrivale::platform
