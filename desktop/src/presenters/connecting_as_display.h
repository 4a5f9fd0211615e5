#pragma once

#include <optional>
#include <string>

#include "interface/snapshot.h"

namespace ombrivale::desktop {

// The connecting-as sheet shows only once the engine has kept a connecting-as record for the same
// access for a short while, so a launch that settles at once never flashes a sheet. This is the
// rule; the caller owns the one-shot timer and does what each step tells it.
class ConnectingAsDisplay {
public:
    static constexpr int delay_ms = 400;

    enum class Timer {
        // Leave the timer as it is (running or not).
        Keep,
        // Stop a running timer.
        Cancel,
        // Stop a running timer and start it anew for the full delay.
        Restart,
    };

    // A snapshot arrived with this record (or none).
    Timer on_snapshot(const std::optional<interface::ConnectingAs>& record);

    // The timer fired: show what the latest snapshot carries now.
    void on_timer(const std::optional<interface::ConnectingAs>& latest);

    // What the window shows.
    const std::optional<interface::ConnectingAs>& shown() const { return shown_; }

private:
    std::optional<interface::ConnectingAs> shown_;
    // The access whose display the timer waits for; kept after the timer fires, until a later
    // snapshot replaces or clears it.
    std::optional<std::string> pending_;
};

}  // namespace ombrivale::desktop
