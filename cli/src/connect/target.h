#pragma once

#include <span>
#include <string_view>

#include "api/access.h"
#include "error/error.h"

// The access `connect` opens, found the way its argument allows. Each result points into the
// catalog it was given.
namespace ombrivale::cli {

// The access an access link names within its own workspace's catalog.
Result<const api::Access*> link_target(std::span<const api::Access> catalog, std::string_view link_workspace,
                                       std::string_view link_id);

// With -c a script must name the access unambiguously, so only an exact id or one exact name
// (ignoring case) will do; no prompt, and parts of names never match.
Result<const api::Access*> command_target(std::span<const api::Access> catalog, std::string_view query);

// Any query; several candidates are offered as a choice on a terminal and refused elsewhere.
Result<const api::Access*> pick(std::span<const api::Access> catalog, std::string_view query, bool stdin_is_tty);

}  // namespace ombrivale::cli
