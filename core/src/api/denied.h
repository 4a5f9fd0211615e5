#pragma once

#include <string>

#include "error/error.h"

namespace ombrivale::api {

// The service answered a read with 403 or 404. Callers that know what was asked for turn it into
// their own message.
class Denied final : public ErrorKind {
public:
    std::string message() const override { return "sem acesso"; }
    std::string debug() const override { return "Denied"; }
};

}  // namespace ombrivale::api
