#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/access.h"

// Which access of a catalog a typed query names. Pure: the prompt and the messages are the
// caller's.
namespace ombrivale::cli {

struct Resolution {
    struct Found {
        const api::Access* access;
    };
    // Every access whose name contains the query, in catalog order.
    struct Ambiguous {
        std::vector<const api::Access*> accesses;
    };
    struct NotFound {};

    std::variant<Found, Ambiguous, NotFound> value;
};

// An exact id first, then the first exact name ignoring case, then the names that contain the
// query ignoring case. Names are compared after Unicode lower-casing, so "ÁREA" finds "área".
// The result points into `catalog`.
Resolution resolve(std::span<const api::Access> catalog, std::string_view query);

}  // namespace ombrivale::cli
