/*
 * Extracts a SquashFS image by running unsquashfs and waiting for it to finish. A failed start, a
 * failed wait, or any ending other than exit status 0 becomes an error. Detaching deletes whatever
 * tree attach left at root, partial or whole.
 */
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

namespace ombrivale::platform {

namespace {

class UnsquashfsImage final : public DiskImage {
public:
    Result<void> attach(const std::filesystem::path& image, const std::filesystem::path& root) override {
        // Errors stay on our standard error; the list of what was extracted is of no use to anyone.
        ChildStart start;
        // With input on the null device, unsquashfs cannot read anything typed at our terminal.
        start.redirect_to_null(STDIN_FILENO, O_RDONLY);
        start.redirect_to_null(STDOUT_FILENO, O_WRONLY);
        const auto pid = start.spawn(
            {"unsquashfs", "-no-progress", "-no-xattrs", "-strict-errors", "-d", root.string(), image.string()});
        if (!pid) return fail(pid.error().context("falha ao montar o dmg"));
        const auto status = wait_status(*pid);
        // The error carries errno as it stands straight after the wait, before any other call can
        // change it.
        if (!status) return os_error(errno);
        // A signal kills the child without an exit status, so it fails here just as a nonzero code
        // does.
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return fail("unsquashfs saiu com código " + ending_text(*status));
        return {};
    }

    void detach(const std::filesystem::path& root) override { fs::remove_tree(root); }
};

}  // namespace

std::unique_ptr<DiskImage> unsquashfs_disk_image() { return std::make_unique<UnsquashfsImage>(); }

}  // namespace ombrivale::platform
