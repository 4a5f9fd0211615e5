/*
 * Reads and writes the local state file in the data directory. A read fails only when the
 * directory cannot be resolved: a missing, unreadable or invalid file gives the default
 * LocalState, and the last two also log a warning. Each setter reads the current state, changes
 * one part and replaces the whole file through fs::replace_file. Reads and writes are separate
 * calls, so a setter writes back whatever read_at returned, defaults included.
 */
#include "state/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>

#include "config/data_dir.h"
#include "fs/atomic_file.h"
#include "log/log.h"

namespace ombrivale::state {

namespace {

constexpr std::string_view log_target = "ombrivale_core::state";

// Like any new file of the user's (0666 under the umask): nothing in it is secret.
constexpr mode_t file_mode = 0666;

// Fails only when data_dir fails; the file itself need not exist.
Result<std::filesystem::path> state_path() {
    auto dir = OMB_TRY(data_dir());
    return dir / "state.json";
}

// Must run straight after the failing call, before anything else can change errno.
std::unexpected<std::error_code> os_error() { return std::unexpected(std::error_code(errno, std::generic_category())); }

std::expected<std::string, std::error_code> read_whole(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return os_error();
    std::string content;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // Interrupted reads are retried; any other failure ends the read.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The error is captured before close, which may overwrite errno.
            auto error = os_error();
            ::close(fd);
            return error;
        }
        if (n == 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

void warn_defaults(std::string_view what, const std::filesystem::path& path, const std::string& reason) {
    log::warn(log_target, "estado local " + std::string(what) + " (" + path.string() + "), usando o padrão: " + reason);
}

Result<LocalState> read_state() { return read_at(OMB_TRY(state_path())); }

}  // namespace

LocalState read_at(const std::filesystem::path& path) {
    const auto text = read_whole(path);
    if (!text) {
        // A missing file is the ordinary first-run case and stays silent; every other read error
        // is logged.
        if (text.error() != std::errc::no_such_file_or_directory) warn_defaults("ilegível", path, text.error().message());
        return {};
    }
    auto state = local_state_from_json(*text);
    if (!state) {
        warn_defaults("inválido", path, state.error().what());
        return {};
    }
    return std::move(*state);
}

Result<void> write_at(const std::filesystem::path& path, const LocalState& state) {
    const std::string text = local_state_json(state);
    const std::span bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return fs::replace_file(path, bytes, file_mode, fs::ModeRule::KeepExisting);
}

Result<Preferences> preferences() {
    auto state = OMB_TRY(read_state());
    return std::move(state.preferences);
}

Result<void> set_preferences(const Preferences& preferences) {
    const auto path = OMB_TRY(state_path());
    // The path is resolved once and reused for the write; an unreadable or invalid file is
    // replaced by defaults carrying the new preferences.
    LocalState state = read_at(path);
    state.preferences = preferences;
    return write_at(path, state);
}

Result<std::optional<std::string>> current_workspace() {
    auto state = OMB_TRY(read_state());
    return std::move(state.workspace);
}

Result<std::vector<std::string>> recent_workspaces() {
    auto state = OMB_TRY(read_state());
    return std::move(state.recent_workspaces);
}

Result<void> set_current_workspace(const std::string& alias) {
    const auto path = OMB_TRY(state_path());
    // Same read-modify-write as set_preferences, so the other fields of the state are kept.
    LocalState state = read_at(path);
    use_workspace(state, alias);
    return write_at(path, state);
}

}  // namespace ombrivale::state
