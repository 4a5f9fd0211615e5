#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The compact JSON lines the listings print, written straight into one text: scripts and AI agents
// read them, and a document tree would cost more than the listing itself for a large catalog.
namespace ombrivale::cli {

// The text as a JSON string. Besides JSON's own escapes, every character of the unseen list
// (unseen.h) that JSON lets through is written as an escape too: DEL and the C1 range ("\u009b"
// starts a command on a terminal as ESC [ does), the direction and format controls ("\u202e") and
// the characters drawn as nothing. The line is read on terminals as well; a JSON reader gets the
// same text back. Bytes that are not UTF-8, which no JSON string can hold, become U+FFFD.
void append_json_string(std::string& out, std::string_view text);

inline void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

inline void append_json_integer(std::string& out, std::int64_t value) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
}

// The text as a JSON string, or null when there is none.
inline void append_json_optional(std::string& out, const std::optional<std::string>& text) {
    if (text)
        append_json_string(out, *text);
    else
        out += "null";
}

// `[a,b,...]` with `put_item(out, item)` writing each element.
template <class Items, class PutItem>
std::string json_array(const Items& items, PutItem put_item) {
    std::string out = "[";
    for (const auto& item : items) {
        if (out.size() > 1) out += ',';
        put_item(out, item);
    }
    out += ']';
    return out;
}

}  // namespace ombrivale::cli
