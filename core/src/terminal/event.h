#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace ombrivale::terminal {

// What the conversation's owner hears: output, or one inbound frame that matters to it; pings and
// pongs never surface. Output is what consecutive frames of one stream carried, as far as they had
// already arrived, opened where the session keeps it: valid until the session's next call.
struct Event {
    struct Stdout {
        std::span<const unsigned char> bytes;
        bool operator==(const Stdout& other) const { return std::ranges::equal(bytes, other.bytes); }
    };
    struct Stderr {
        std::span<const unsigned char> bytes;
        bool operator==(const Stderr& other) const { return std::ranges::equal(bytes, other.bytes); }
    };
    // The agent runs the command of OPEN in execution mode.
    struct ExecConfirmed {
        bool operator==(const ExecConfirmed&) const = default;
    };
    struct Exit {
        std::optional<std::int64_t> exit;  // absent when the agent gave no integer status
        std::string code;                  // the end reason, empty when none
        bool operator==(const Exit&) const = default;
    };

    std::variant<Stdout, Stderr, ExecConfirmed, Exit> value;

    bool operator==(const Event&) const = default;
};

// What one poll found.
struct Polled {
    // Nothing arrived within the read period.
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // The gateway closed the WebSocket.
    struct Closed {
        bool operator==(const Closed&) const = default;
    };

    std::variant<Event, Idle, Closed> value;

    bool operator==(const Polled&) const = default;
};

}  // namespace ombrivale::terminal
