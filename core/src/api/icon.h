#pragma once

#include <string>

namespace ombrivale::api {

// The image of an access as the service sent it; decoding it is the icon normaliser's work.
struct Icon {
    std::string bytes;
    std::string content_type;

    bool operator==(const Icon&) const = default;
};

}  // namespace ombrivale::api
