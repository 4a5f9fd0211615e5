#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ombrivale::terminal {

// One inbound frame that matters to the conversation's owner; pings and pongs never surface.
struct Event {
    struct Stdout {
        std::vector<unsigned char> bytes;
        bool operator==(const Stdout&) const = default;
    };
    struct Stderr {
        std::vector<unsigned char> bytes;
        bool operator==(const Stderr&) const = default;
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
