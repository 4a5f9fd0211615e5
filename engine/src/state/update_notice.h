#pragma once

#include <string>

namespace ombrivale::state {

// A newer version on offer and how far its download has come. The very record the update check
// answers with and the user interface shows. A service minimum above the running version arrives as
// a notice with `mandatory` set; nothing else blocks.
struct UpdateNotice {
    std::string version;
    // No session may be opened until it is installed.
    bool mandatory = false;
    bool downloading = false;
    // Staged: it installs when the application quits.
    bool downloaded = false;

    bool operator==(const UpdateNotice&) const = default;
};

}  // namespace ombrivale::state
