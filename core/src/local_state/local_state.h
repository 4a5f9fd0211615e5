#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "local_state/preferences.h"

namespace ombrivale::local_state {

// The content of the state file: what the user chose on this computer.
struct LocalState {
    // Alias of the current workspace.
    std::optional<std::string> workspace;
    Preferences preferences;
    // Aliases of the workspaces used last, most recent first; at most 3 after any change.
    std::vector<std::string> recent_workspaces;

    bool operator==(const LocalState&) const = default;
};

// The file's text read leniently: a value of the wrong kind gives its field's default and unknown
// keys are ignored; a current workspace missing from the recent list is put in front of it. Fails
// only when the text is not JSON, with the reader's message and its line and column.
Result<LocalState> local_state_from_json(std::string_view text);

// One compact JSON object, keys in the file's order, no final newline.
std::string local_state_json(const LocalState& state);

// Makes `alias` the current workspace and the first of the recent ones, without duplicates.
void use_workspace(LocalState& state, const std::string& alias);

}  // namespace ombrivale::local_state
