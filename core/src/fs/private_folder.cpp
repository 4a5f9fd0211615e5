#include "fs/private_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "error/os_error.h"

namespace ombrivale::fs {

namespace {

const char* absolute_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::filesystem::path scratch_root() {
    if (const char* runtime = absolute_env("XDG_RUNTIME_DIR")) return runtime;
    if (const char* tmp = absolute_env("TMPDIR")) return tmp;
    return "/tmp";
}

Result<std::filesystem::path> make_private_folder(const std::filesystem::path& root, std::string_view prefix) {
    std::string pattern = (root / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return os_error(errno);
    // mkdtemp's 0700 passes through the umask, and a folder without its execute bit cannot be used.
    if (::chmod(pattern.c_str(), S_IRWXU) != 0) return os_error(errno);
    return std::filesystem::path(pattern);
}

}  // namespace ombrivale::fs
