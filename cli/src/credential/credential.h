#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/cli.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/services.h"

namespace ombrivale::cli::credential {

// The stored credentials of the chosen workspace; logs its own command line.
Result<void> run(const Config& config, const platform::Services& services, const std::optional<std::string>& workspace,
                 const CredentialCmd& cmd, std::ostream& out, std::ostream& err);

}  // namespace ombrivale::cli::credential
