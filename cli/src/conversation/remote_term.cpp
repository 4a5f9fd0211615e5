#include "conversation/remote_term.h"

#include <cstdlib>

#include "text/utf8.h"

namespace ombrivale::cli::conversation {

std::string remote_term() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || !text::is_utf8(term)) return "xterm-256color";
    return term;
}

}  // namespace ombrivale::cli::conversation
