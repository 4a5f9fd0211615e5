#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ombrivale::testing {

// The libraries a program names in its dynamic section (its DT_NEEDED entries, as `readelf -d`
// lists them): the dynamic loader opens each, and all they name, before the program's main runs.
std::vector<std::string> needed_libraries(const std::filesystem::path& program);

}  // namespace ombrivale::testing
