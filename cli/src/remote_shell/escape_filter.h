#pragma once

#include <span>
#include <variant>
#include <vector>

namespace ombrivale::cli::remote_shell {

struct EscapeResult {
    struct Send {
        std::vector<unsigned char> bytes;
        bool operator==(const Send&) const = default;
    };
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    struct Disconnect {
        bool operator==(const Disconnect&) const = default;
    };

    std::variant<Send, Nothing, Disconnect> value;

    bool operator==(const EscapeResult&) const = default;
};

// The local way out of a remote shell: "~" then "." at the start of a line. A "~" at line start
// is held back until the next key tells whether it is the escape; the hold lasts across reads.
class EscapeFilter {
public:
    // The keys to forward; a disconnect drops whatever else came with it.
    EscapeResult feed(std::span<const unsigned char> keys);

private:
    bool at_line_start_ = true;
    bool tilde_held_ = false;
};

}  // namespace ombrivale::cli::remote_shell
