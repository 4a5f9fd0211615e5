#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ombrivale::cli {

// The whole program for the arguments that follow its name: parse, answer `skill` and
// `completion` without log or configuration, set up the log for everything else, run the command,
// print a failure once on `err`. The result is the exit status.
int entry(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ombrivale::cli
