/*
 * Parses one reply line with the JSON record reader, and turns any failure to parse into the empty
 * reply instead of an error.
 */
#include "session_launch/reply.h"

#include "api/access_json.h"
#include "json/record.h"
#include "text/unicode.h"

namespace ombrivale::session_launch {

namespace {

constexpr auto reply_fields = json::record("Reply", json::field("logon", &Reply::logon),
                                           json::field("message", &Reply::message, json::defaulted),
                                           json::field("credential", &Reply::credential, json::defaulted));

}  // namespace

json::Status read_json(json::Reader& in, Reply& out) { return json::read_record(in, out, reply_fields); }

Reply read_reply(std::string_view line) {
    json::Reader in(text::trim_white_space(line));
    Reply reply;
    // Trailing text after the value also makes the line unreadable; a partly filled reply is
    // discarded for a fresh empty one.
    if (read_json(in, reply) && in.end_of_document()) return reply;
    return {};
}

}  // namespace ombrivale::session_launch
