#pragma once

#include <string_view>

namespace ombrivale::state {

// Without the Unicode White_Space characters at either end: user names are checked and sent so.
std::string_view trim_white_space(std::string_view text);

}  // namespace ombrivale::state
