#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "api/records.h"
#include "error/error.h"

// Which workspace a command works in. Shared by the listings, `connect` and the credential
// commands, so all of them pick the same one for the same user.
namespace ombrivale::cli {

// The user's workspaces that are ready for use, in the service's order; the user part of the
// context is dropped.
Result<std::vector<api::Workspace>> workspaces(const api::Client& client);

// `--workspace` when given, else the stored current workspace, else the user's only workspace.
// The stored one is read even when `--workspace` is given, so a broken data directory always
// fails. The alias is neither saved nor checked against the list: a wrong one fails in the call
// that uses it.
Result<std::string> workspace(const std::optional<std::string>& chosen, const api::Client& client);

}  // namespace ombrivale::cli
