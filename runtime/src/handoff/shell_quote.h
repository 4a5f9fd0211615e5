#pragma once

#include <string>
#include <string_view>

namespace ombrivale::runtime {

// One word for a POSIX shell: the bytes inside single quotes, each "'" written as '\''. Inside
// single quotes every other byte stands for itself, so nothing in the word can end it, start a
// second command or be expanded. The empty word becomes ''.
std::string shell_quote(std::string_view word);

}  // namespace ombrivale::runtime
