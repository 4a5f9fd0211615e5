#pragma once

#include "platform/services.h"
#include "shell/app_shell.h"

namespace ombrivale::desktop {

// The real engine (the runtime's Catalog over the system's services) and the real update install and
// command-line install, all through the platform `services` the program's `main` chose.
AppParts runtime_parts(const platform::Services& services);

}  // namespace ombrivale::desktop
