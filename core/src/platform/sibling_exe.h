#pragma once

#include <filesystem>
#include <string_view>

#include "error/error.h"

namespace ombrivale::platform {

// `name` beside the running executable: its absolute path with every symbolic link resolved and
// the last component replaced. Whether that file exists is not checked.
Result<std::filesystem::path> sibling_exe(std::string_view name);

}  // namespace ombrivale::platform
