#pragma once

#include <string_view>

namespace ombrivale::session_launch {

// The access a session program is started for, in the workspace that holds it.
struct Destination {
    std::string_view workspace;
    std::string_view connection;
};

}  // namespace ombrivale::session_launch
