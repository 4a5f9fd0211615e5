#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrivale::cli::conversation {

// How a terminal conversation ended, interactive or running a command.
struct Outcome {
    std::optional<std::int64_t> exit;   // the remote exit status
    std::optional<std::string> reason;  // the EXIT code, when it ended without an exit status
    bool output_seen = false;           // the accepted logon was reported then
    bool logon_failed = false;          // the EXIT code was "LOGON_FAILED"

    bool operator==(const Outcome&) const = default;
};

}  // namespace ombrivale::cli::conversation
