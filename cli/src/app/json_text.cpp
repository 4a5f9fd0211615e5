#include "app/json_text.h"

#include "json/write_string.h"
#include "text/unseen.h"

namespace ombrivale::cli {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_unit(std::string& out, char32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex_digits[(unit >> shift) & 0xF];
}

// Beyond the Basic Multilingual Plane (the tag characters) as JSON writes it: a surrogate pair.
void put_escape(std::string& out, char32_t c) {
    if (c <= 0xFFFF) return put_unit(out, c);
    const char32_t offset = c - 0x10000;
    put_unit(out, 0xD800 + (offset >> 10));
    put_unit(out, 0xDC00 + (offset & 0x3FF));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (text::Characters characters(text); !characters.done();) {
        const text::Character c = characters.next();
        // The escapes JSON requires first, in its short forms where it has them.
        if (!c.utf8)
            out += "\uFFFD";
        else if (c.code_point < 0x20 || c.code_point == U'"' || c.code_point == U'\\')
            out += json::detail::escape_of(static_cast<unsigned char>(c.code_point)).view();
        else if (c.unseen)
            put_escape(out, c.code_point);
        else
            out += c.bytes;
    }
    out += '"';
}

}  // namespace ombrivale::cli
