#include "text/visible.h"

#include "text/unseen.h"

namespace ombrivale::text {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex(std::string& out, char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex_digits[(value >> shift) & 0xF];
}

enum class LineBreaks { escaped, kept };

void put_ascii_control(std::string& out, char32_t c, LineBreaks line_breaks) {
    if (c == '\n') {
        out += line_breaks == LineBreaks::kept ? "\n" : "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else {
        out += "\\x";
        put_hex(out, c, 2);
    }
}

// Four digits in the Basic Multilingual Plane, eight beyond it (the tag characters).
void put_code_point(std::string& out, char32_t c) {
    out += c <= 0xFFFF ? "\\u" : "\\U";
    put_hex(out, c, c <= 0xFFFF ? 4 : 8);
}

std::string escaped(std::string_view text, LineBreaks line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (Characters characters(text); !characters.done();) {
        const Character c = characters.next();
        if (!c.unseen)
            out += c.bytes;
        else if (c.code_point < 0x80)
            put_ascii_control(out, c.code_point, line_breaks);
        else
            put_code_point(out, c.code_point);
    }
    return out;
}

}  // namespace

std::string visible(std::string_view text) { return escaped(text, LineBreaks::escaped); }

std::string visible_lines(std::string_view text) { return escaped(text, LineBreaks::kept); }

}  // namespace ombrivale::text
