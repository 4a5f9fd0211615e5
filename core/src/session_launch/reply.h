#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/access.h"
#include "json/reader.h"

namespace ombrivale::session_launch {

// One line of the session program's standard output. A line that cannot be read is the empty
// reply (no status word, no message, no credential), which counts as a failed session, never as
// an error. Depends on no compiled C++ library beyond the JSON reader: the fuzz build links it.
struct Reply {
    // The status word, compared byte for byte.
    std::string logon;
    std::string message;
    // The credential the session program used, when it reports one.
    std::optional<api::CredentialRef> credential;

    bool operator==(const Reply&) const = default;
};

// An object with the keys "logon", "message" and "credential", or an array of the three in that
// order; "logon" is required, and a repeated key makes the value unreadable.
json::Status read_json(json::Reader& in, Reply& out);

// One line as received, with or without its "\n"; white space (Unicode White_Space) at either end
// is ignored.
Reply read_reply(std::string_view line);

}  // namespace ombrivale::session_launch
