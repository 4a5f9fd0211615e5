#pragma once

#include "conversation/outcome.h"
#include "error/error.h"

namespace ombrivale::cli::terminal_access {

// The status `connect` exits with after a terminal conversation, or why it failed. A refused logon
// before any output fails; reporting the refusal is the caller's part.
Result<int> exit_status(const conversation::Outcome& outcome);

}  // namespace ombrivale::cli::terminal_access
