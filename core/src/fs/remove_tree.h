#pragma once

#include <filesystem>

namespace ombrivale::fs {

// Removes `path` with everything below it, read-only folders included, ignoring failures: what
// cannot be removed stays. Symbolic links are removed, never followed.
void remove_tree(const std::filesystem::path& path);

}  // namespace ombrivale::fs
