#pragma once

#include <ostream>

#include "app/cli.h"
#include "error/error.h"

namespace ombrivale::cli {

// Builds the configuration and runs the command's body; the result is the exit status. `skill` and
// `completion` never come here: the entry answers them without configuration or log.
Result<int> run(const Cli& cli, std::ostream& out, std::ostream& err);

}  // namespace ombrivale::cli
