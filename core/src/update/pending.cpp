/*
 * Reads and writes the pending-install record. Reading goes through the shared record reader with
 * the five fields named below. Writing builds an ordered JSON object with the same keys in the
 * same order and dumps it compactly.
 */
#include "update/pending.h"

#include <nlohmann/json.hpp>

#include "json/document.h"
#include "json/record.h"
#include "text/utf8.h"

namespace ombrivale::update {

namespace {

// The JSON key names match the struct's member names, so the record reads back exactly what
// `pending_json` writes.
constexpr auto pending_fields =
    json::record("Pending", json::field("platform", &Pending::platform), json::field("path", &Pending::path),
                 json::field("version", &Pending::version), json::field("sha256", &Pending::sha256),
                 json::field("signature", &Pending::signature));

}  // namespace

json::Status read_json(json::Reader& in, Pending& out) { return json::read_record(in, out, pending_fields); }

Result<Pending> read_pending(std::string_view text) { return json::read_document<Pending>(text); }

Result<std::string> pending_json(const Pending& pending) {
    // Only the path is checked. The dump below replaces invalid bytes with U+FFFD, so a bad path
    // would come back on reading as a different file name rather than failing here.
    if (!text::is_utf8(pending.path)) return fail("path contains invalid UTF-8 characters");
    const nlohmann::ordered_json out = {
        {"platform", pending.platform}, {"path", pending.path},           {"version", pending.version},
        {"sha256", pending.sha256},     {"signature", pending.signature},
    };
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ombrivale::update
