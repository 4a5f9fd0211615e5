#pragma once

#include <ostream>

#include "app/cli.h"
#include "error/error.h"
#include "platform/services.h"

namespace ombrivale::cli {

// Builds the configuration and runs the command's body; the result is the exit status. `skill` and
// `completion` never come here: the entry answers them without configuration or log. The body
// reaches the system through `services` alone, so a test runs it in-process against fakes.
Result<int> run(const Cli& cli, const platform::Services& services, std::ostream& out, std::ostream& err);

}  // namespace ombrivale::cli
