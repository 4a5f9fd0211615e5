#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/cli.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/services.h"

namespace ombrivale::cli {

// Opens one access; the result is the status the program exits with (a remote command's own, 130
// after an interrupt). `workspace` is the --workspace value.
Result<int> connect(const Config& config, const platform::Services& services,
                    const std::optional<std::string>& workspace, const cmd::Connect& args, std::ostream& out,
                    std::ostream& err);

}  // namespace ombrivale::cli
