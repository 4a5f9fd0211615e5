#pragma once

#include <string>
#include <string_view>

namespace ombrivale::state {

// The form in which the catalog search compares names and the workspace switcher orders its
// results: full Unicode lower case, then the Portuguese accents of à to ü dropped (ç becomes c,
// ã becomes a). Letters such as å, æ, ø and ÿ stay as they are.
std::string fold_accents(std::string_view text);

// fold_accents of `text` added at the end of `out`: many names folded into one text without a
// text of their own each.
void append_folded(std::string& out, std::string_view text);

}  // namespace ombrivale::state
