#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "config/config.h"
#include "error/error.h"

// Signing in and out, and listing the accesses and workspaces. The dispatcher logs each command's
// line before calling; a success exits 0, an error is printed by the entry.
namespace ombrivale::cli {

Result<void> login(const Config& config, std::ostream& out, std::ostream& err);
// A provider that refuses to end the session gets a warning on `err`: the login is gone from this
// computer all the same.
Result<void> logout(const Config& config, std::ostream& out, std::ostream& err);
// `workspace` is the --workspace value: this command only, the stored current one stays.
Result<void> ls(const Config& config, const std::optional<std::string>& workspace, bool json, std::ostream& out);
Result<void> workspace_ls(const Config& config, const std::optional<std::string>& workspace, bool json,
                          std::ostream& out);
Result<void> workspace_use(const Config& config, const std::string& alias, std::ostream& out);

}  // namespace ombrivale::cli
