/*
 * Puts the descriptor in raw mode, keeping output processing, and wraps the handle.
 */
#include "prompt/raw_mode.h"

namespace ombrivale::prompt {

Result<RawMode> RawMode::enter(int fd) {
    auto raw = OMB_TRY(cli::terminal_io::RawTerminal::enter(fd, cli::terminal_io::RawOutput::Kept));
    return RawMode(std::move(raw));
}

}  // namespace ombrivale::prompt
