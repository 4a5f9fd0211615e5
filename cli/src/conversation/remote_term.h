#pragma once

#include <string>

// What the interactive shell and remote execution share around the channel.
namespace ombrivale::cli::conversation {

// The terminal type the remote side is told: ours, or a common one when we have none that is text.
std::string remote_term();

}  // namespace ombrivale::cli::conversation
