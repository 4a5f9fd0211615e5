/*
 * Wraps a word in single quotes for a POSIX shell; for example it's becomes 'it'\''s'.
 */
#include "handoff/shell_quote.h"

namespace ombrivale::runtime {

std::string shell_quote(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace ombrivale::runtime
