#pragma once

#include <string>
#include <string_view>

#include "error/error.h"
#include "json/reader.h"

// `update-pending.json` of the data directory: the build a staging left for the next install.
namespace ombrivale::update {

struct Pending {
    std::string platform;  // the platform key the build was offered for
    std::string path;      // the staged image
    std::string version;   // as the version document announced it
    // As the version document announced them, so the install checks its own copy of the image again
    // rather than trusting the file it finds at `path`.
    std::string sha256;
    std::string signature;

    bool operator==(const Pending&) const = default;
};

json::Status read_json(json::Reader& in, Pending& out);

// The failure is the reader's message with its line and column.
Result<Pending> read_pending(std::string_view text);
// Compact JSON in the field order above. A path that is not UTF-8 cannot be written.
Result<std::string> pending_json(const Pending& pending);

}  // namespace ombrivale::update
