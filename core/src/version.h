#pragma once

#include <string_view>

namespace ombrivale {

// The version both programs report, and the one the service's minimum version is compared with.
inline constexpr std::string_view program_version = "0.7.2";

}  // namespace ombrivale
