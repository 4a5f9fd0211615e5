#include "config/data_dir.h"

#include "text/utf8.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ombrivale {
namespace {

bool is_absolute(const char* path) { return path && path[0] == '/'; }

// A relative HOME counts as unset: it would put the data folder under whatever folder the program
// happens to run in.
std::filesystem::path home_dir() {
    if (const char* home = std::getenv("HOME"); is_absolute(home)) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && is_absolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// mkdir -p, the parents with mode 0777 before the umask as any folder of the user's, `dir` itself
// with 0700; an existing directory, also one made by a concurrent caller between our check and our
// mkdir, is fine. Whether `dir` was made here is told in `made`.
std::error_code make_directories(const std::filesystem::path& dir, bool& made) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        made = ::mkdir(partial.c_str(), partial == dir ? 0700 : 0777) == 0;
        if (made || errno == EEXIST) continue;
        return {errno, std::generic_category()};
    }
    return {};
}

// The folder tells what the user does: the commands run, the workspaces used, the service's paths in
// the log. A new one is the owner's alone (0700) whatever the umask; one made earlier, or by hand,
// loses what the group and others could do with it, while the owner keeps what they chose (a folder
// made read-only stays so). A folder that is not the user's, or on a read-only file system, is used
// as it is: it can still be read.
void keep_private(const std::filesystem::path& dir, const struct stat& st, bool made) {
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = made ? 0700 : mode & ~mode_t{077};
    if (mode != wanted) ::chmod(dir.c_str(), wanted);
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
    bool made = false;
    if (auto ec = make_directories(dir, made)) return ec;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return {errno, std::generic_category()};
    if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    keep_private(dir, st, made);
    return {};
}

}  // namespace

std::filesystem::path user_config_dir() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); is_absolute(xdg)) return xdg;
    auto home = home_dir();
    if (home.empty()) return {};
    return home / ".config";
}

Result<std::filesystem::path> data_dir() {
    auto config = user_config_dir();
    if (config.empty()) return fail("diretório de dados do usuário não encontrado");
    auto dir = config / "ombrivale";
    if (auto ec = make_private_folder(dir))
        return fail(Error::msg(ec.message()).context("não foi possível criar " + dir.string()));
    return dir;
}

std::string log_path() {
    auto dir = data_dir();
    if (!dir) return "ombrivale.log";
    return text::lossy_utf8((*dir / "ombrivale.log").native());
}

}  // namespace ombrivale
