#pragma once

#include <string_view>

// Ordering of the version texts the service sends and the programs carry.
namespace ombrivale::update {

// Whether `a` orders before `b` as semantic versions (major.minor.patch, an optional "-" pre-release
// and "+" build metadata; build metadata breaks ties, none ordering first). Surrounding white space
// and one leading lower-case "v" are ignored. A text that is not a version is never older, and
// nothing is older than it.
bool is_older(std::string_view a, std::string_view b);

}  // namespace ombrivale::update
