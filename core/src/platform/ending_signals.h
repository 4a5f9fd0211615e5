#pragma once

#include <optional>

namespace ombrivale::platform {

// What becomes of a signal that would end the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) while work
// that must not be cut short is under way: a session renewal, between spending the stored refresh
// token and saving its successor, whose end would leave the vault holding a token the provider no
// longer takes. Pure: the owner of the process's signals (`signal_owner`) carries the verdicts out.
class EndingSignals {
public:
    enum class Verdict {
        end_now,        // the program ends by this signal at once
        cut_short,      // the same, in the middle of the work under way
        hold,           // it waits until the work under way is over
        hold_and_tell,  // it waits, and whoever sent it is told so and how not to wait
    };

    Verdict arrived(int signal);

    void work_begins();
    // The signal the program ends by once the last work under way is over, if one waited for it.
    std::optional<int> work_ends();

private:
    int under_way_ = 0;
    std::optional<int> held_;
};

}  // namespace ombrivale::platform
