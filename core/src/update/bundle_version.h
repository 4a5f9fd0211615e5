#pragma once

#include <filesystem>
#include <string>

#include "error/error.h"

namespace ombrivale::update {

// The version a bundle announces: `CFBundleShortVersionString` of its property list (XML or binary),
// invalid UTF-8 replaced, surrounding white space removed.
Result<std::string> bundle_version(const std::filesystem::path& info_plist);

}  // namespace ombrivale::update
