#pragma once

#include <string>
#include <utility>
#include <variant>

#include "state/cases.h"

namespace ombrivale::interface {

// Why linking the command-line program into the PATH failed. The user interface shows a text of its
// own, not the message.
struct InstallError {
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    using Value = std::variant<Failed>;
    Value value;

    template <state::case_of<Value> C>
    InstallError(C error) : value(std::move(error)) {}

    bool operator==(const InstallError&) const = default;
};

}  // namespace ombrivale::interface
