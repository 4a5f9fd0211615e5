#pragma once

#include <filesystem>
#include <memory>

#include "error/error.h"

namespace ombrivale::platform {

// Starts a freshly installed application beside the one that is about to end.
class Relauncher {
public:
    virtual ~Relauncher() = default;
    // Starts `executable` without arguments, with our environment, working directory and standard
    // streams, and returns without waiting for it. The error is the operating system's.
    virtual Result<void> start(const std::filesystem::path& executable) = 0;
};

// `posix_spawn` in a session of its own, so the new application outlives the terminal or session
// leader of the one it replaces; reaped on a detached thread.
std::unique_ptr<Relauncher> session_relauncher();

}  // namespace ombrivale::platform
