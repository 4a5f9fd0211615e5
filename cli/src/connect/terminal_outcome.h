#pragma once

#include "error/error.h"
#include "inline_terminal/outcome.h"

namespace ombrivale::cli::terminal {

// The status `connect` exits with after a terminal conversation, or why it failed. A refused logon
// before any output fails; reporting the refusal is the caller's part.
Result<int> exit_status(const inline_terminal::Outcome& outcome);

}  // namespace ombrivale::cli::terminal
