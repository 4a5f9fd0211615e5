#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"
#include "local_state/local_state.h"
#include "local_state/preferences.h"

// The file `state.json` in the data directory, shared by the desktop application and the
// command-line program. It has no lock: each write replaces the whole file with what that writer
// read plus its change, so the last writer wins, and a reader sees either the old file or the new
// one. The operations without a path fail only with the data directory's error or a write error.
namespace ombrivale::local_state {

// The whole file in one read, for a program that seeds everything from it at start.
Result<LocalState> local_state();

Result<Preferences> preferences();
// Replaces the whole preferences record, keeping the rest of the file.
Result<void> set_preferences(const Preferences& preferences);

Result<std::optional<std::string>> current_workspace();
// Most recent first.
Result<std::vector<std::string>> recent_workspaces();
// Makes `alias` the current workspace and the first of the recent ones (no duplicates, at most 3).
Result<void> set_current_workspace(const std::string& alias);

// Never fails: a missing file gives the defaults quietly; an unreadable or malformed one gives the
// defaults with a warning.
LocalState read_at(const std::filesystem::path& path);
// Rewrites everything: unknown keys go, and malformed values become what reading made of them.
// The error is the operating system's under a context that names the file.
Result<void> write_at(const std::filesystem::path& path, const LocalState& state);

}  // namespace ombrivale::local_state
