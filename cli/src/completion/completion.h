#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "app/cli.h"

namespace ombrivale::cli::completion {

// The completion script of the whole tree for one shell, registered for the tree's program name.
std::string script(const CLI::App& tree, Shell shell);

}  // namespace ombrivale::cli::completion
