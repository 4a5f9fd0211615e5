#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/snapshot.h"

// The `--smoke` self-test: the application starts as usual and ends as soon as a snapshot says
// whether it could reach a catalog.
namespace ombrivale::desktop {

inline constexpr std::string_view smoke_timeout_line = "smoke: tempo esgotado";
inline constexpr int smoke_timeout_seconds = 30;

struct SmokeExit {
    // Written to standard output, followed by a line feed.
    std::string line;
    int status = 0;
    // A ready catalog ends from a step queued behind the snapshot's own delivery, not at once.
    bool deferred = false;

    bool operator==(const SmokeExit&) const = default;
};

// None while the test waits (loading, or a browser login under way).
std::optional<SmokeExit> smoke_exit(const interface::Snapshot& snapshot);

// A self-test during which the views warned fails, whatever the catalog said: each warning on a
// line of its own, then the outcome's line.
SmokeExit with_qml_warnings(SmokeExit outcome, const std::vector<std::string>& warnings);

}  // namespace ombrivale::desktop
