#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/services.h"

namespace ombrivale::cli {

// The whole program for the arguments that follow its name: parse, answer `skill` and
// `completion` without log or configuration, set up the log for everything else, run the command,
// print a failure once on `err`. The result is the exit status. Commands reach the system through
// `services` alone.
int entry(const std::vector<std::string>& args, const platform::Services& services, std::ostream& out,
          std::ostream& err);

}  // namespace ombrivale::cli
