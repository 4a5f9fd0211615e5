/*
 * Keeps state.json in the data directory. read_at turns a missing, unreadable, oversized or
 * malformed file into defaults, and write_at replaces the file through fs::replace_file with mode
 * 0600. Each setter reads the file, changes one part and writes everything back, so the file must
 * be read right before it is written to keep the other fields.
 */
#include "local_state/state_file.h"

#include <sys/types.h>

#include <span>
#include <system_error>

#include "config/data_dir.h"
#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "log/log.h"

namespace ombrivale::local_state {

namespace {

constexpr std::string_view log_target = "ombrivale_core::state";

// The workspaces the user works in are nobody else's business.
constexpr mode_t file_mode = 0600;
// A few hundred bytes in use; even thousands of collapsed sections stay far below. Anything longer
// is not a file this program wrote.
constexpr std::size_t max_file_bytes = 1024 * 1024;

// Fails only when the data directory cannot be found.
Result<std::filesystem::path> state_path() {
    auto dir = OMB_TRY(data_dir());
    return dir / "state.json";
}

void warn_defaults(std::string_view what, const std::filesystem::path& path, const std::string& reason) {
    log::warn(log_target, "estado local " + std::string(what) + " (" + path.string() + "), usando o padrão: " + reason);
}

}  // namespace

Result<LocalState> local_state() { return read_at(OMB_TRY(state_path())); }

LocalState read_at(const std::filesystem::path& path) {
    const auto text = fs::read_file(path, max_file_bytes);
    if (!text) {
        // A missing file is the normal first run and gets no warning.
        if (text.error() != std::errc::no_such_file_or_directory)
            warn_defaults("ilegível", path, text.error().message());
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
    // Views the text's bytes as unsigned without copying them, and `text` outlives the call.
    const std::span bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return fs::replace_file(path, bytes, file_mode);
}

Result<Preferences> preferences() {
    auto state = OMB_TRY(local_state());
    return std::move(state.preferences);
}

Result<void> set_preferences(const Preferences& preferences) {
    const auto path = OMB_TRY(state_path());
    // read_at never fails, so a malformed file is overwritten by the defaults plus this change.
    LocalState state = read_at(path);
    state.preferences = preferences;
    return write_at(path, state);
}

// Reads the whole file even for one field, so each getter fails only as local_state does.
Result<std::optional<std::string>> current_workspace() {
    auto state = OMB_TRY(local_state());
    return std::move(state.workspace);
}

Result<std::vector<std::string>> recent_workspaces() {
    auto state = OMB_TRY(local_state());
    return std::move(state.recent_workspaces);
}

Result<void> set_current_workspace(const std::string& alias) {
    const auto path = OMB_TRY(state_path());
    // The alias is taken as given, and use_workspace moves it to the front of the recent list.
    LocalState state = read_at(path);
    use_workspace(state, alias);
    return write_at(path, state);
}

}  // namespace ombrivale::local_state
