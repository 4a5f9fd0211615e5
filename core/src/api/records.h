#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"

namespace ombrivale::api {

// The signed-in person as the service describes them.
struct User {
    std::string name;
    std::string email;

    bool operator==(const User&) const = default;
};

// One workspace (organisation) the user belongs to.
struct Workspace {
    // The identifier used in paths and links.
    std::string alias;
    // The display name.
    std::optional<std::string> name;
    // Whether the workspace is ready for use.
    bool workspace_provisioned = false;

    bool operator==(const Workspace&) const = default;
};

// The answer body of the context call.
struct Ctx {
    User user;
    std::vector<Workspace> organizations;

    bool operator==(const Ctx&) const = default;
};

// What the context call hands to its callers.
struct Context {
    User user;
    // The answer's workspaces that are ready for use, in the answer's order.
    std::vector<Workspace> workspaces;

    bool operator==(const Context&) const = default;
};

// The context answer body; a failure is the reader's message with its line and column.
Result<Ctx> read_context_body(std::string_view body);

Context context_from(Ctx ctx);

}  // namespace ombrivale::api
