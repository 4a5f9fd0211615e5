#pragma once

#include <filesystem>
#include <string_view>

#include "error/error.h"

namespace ombrivale::fs {

// Where per-user scratch folders go: $XDG_RUNTIME_DIR when it is an absolute path (the user's own,
// emptied at logout), else $TMPDIR when absolute, else /tmp.
std::filesystem::path scratch_root();

// A new folder "{root}/{prefix}XXXXXX" (six random characters) that only the user can enter
// (mode 0700), so nobody else can place, swap or read a file in it. The error is the operating
// system's.
Result<std::filesystem::path> make_private_folder(const std::filesystem::path& root, std::string_view prefix);

}  // namespace ombrivale::fs
