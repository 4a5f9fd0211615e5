#pragma once

#include <filesystem>
#include <string>

#include "error/error.h"

namespace ombrivale {

// The per-user folder that holds the state file, the vault's overflow file, the update files and the
// log: the user's configuration directory followed by "ombrivale". Created, with its parents, on
// every call, and kept private: only its owner may enter it (0700 when made, and a folder made
// earlier loses its group's and others' rights).
Result<std::filesystem::path> data_dir();

// The log file's path as text for messages (bytes that are not UTF-8 become U+FFFD);
// "ombrivale.log" (relative) when there is no data directory. Creates the data directory as a side
// effect.
std::string log_path();

// The user's configuration directory: $XDG_CONFIG_HOME when absolute, else $HOME/.config (HOME from
// the environment when absolute, else the password database). Empty when the user has no home
// directory.
std::filesystem::path user_config_dir();

}  // namespace ombrivale
