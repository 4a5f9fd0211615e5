#include "session_launch/reply.h"

#include <array>

#include "json/record.h"

namespace ombrivale::session_launch {

namespace {

constexpr auto reply_fields = json::record("Reply",
    json::field("logon", &Reply::logon),
    json::field("message", &Reply::message, json::defaulted),
    json::field("credential", &Reply::credential, json::defaulted));

// The UTF-8 forms of the Unicode White_Space characters.
constexpr std::array<std::string_view, 25> white_space{
    "\t", "\n", "\v", "\f", "\r", " ", "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80",
    "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85",
    "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a",
    "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};

bool drop_leading_space(std::string_view& text) {
    for (std::string_view space : white_space) {
        if (text.starts_with(space)) {
            text.remove_prefix(space.size());
            return true;
        }
    }
    return false;
}

bool drop_trailing_space(std::string_view& text) {
    for (std::string_view space : white_space) {
        if (text.ends_with(space)) {
            text.remove_suffix(space.size());
            return true;
        }
    }
    return false;
}

std::string_view trim_white_space(std::string_view text) {
    while (drop_leading_space(text)) {
    }
    while (drop_trailing_space(text)) {
    }
    return text;
}

}  // namespace

json::Status read_json(json::Reader& in, Reply& out) { return json::read_record(in, out, reply_fields); }

Reply read_reply(std::string_view line) {
    json::Reader in(trim_white_space(line));
    Reply reply;
    if (read_json(in, reply) && in.end_of_document()) return reply;
    return {};
}

}  // namespace ombrivale::session_launch
