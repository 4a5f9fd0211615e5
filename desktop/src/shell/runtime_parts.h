#pragma once

#include "shell/app_shell.h"

namespace ombrivale::desktop {

// The real engine (the runtime's Catalog over the system's services) and the real update install
// (a SquashFS image, the new version started in a session of its own).
AppParts runtime_parts();

}  // namespace ombrivale::desktop
