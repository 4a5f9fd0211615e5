#include "text/visible.h"

#include "text/unseen.h"
#include "text/utf8.h"

namespace ombrivale::text {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex(std::string& out, unsigned char value) {
    out += hex_digits[value >> 4];
    out += hex_digits[value & 0xF];
}

enum class LineBreaks { escaped, kept };

void put_ascii(std::string& out, char byte, LineBreaks line_breaks) {
    if (byte == '\n') {
        out += line_breaks == LineBreaks::kept ? "\n" : "\\n";
    } else if (byte == '\r') {
        out += "\\r";
    } else if (byte == '\t') {
        out += "\\t";
    } else if (is_control(static_cast<unsigned char>(byte))) {
        out += "\\x";
        put_hex(out, static_cast<unsigned char>(byte));
    } else {
        out += byte;
    }
}

bool unseen(char32_t c) { return is_control(c) || is_direction_control(c) || is_direction_mark(c) || is_zero_width(c); }

// Every character `unseen` names lies in the Basic Multilingual Plane: four digits hold it.
void put_code_point(std::string& out, char32_t c) {
    out += "\\u";
    put_hex(out, static_cast<unsigned char>(c >> 8));
    put_hex(out, static_cast<unsigned char>(c & 0xFF));
}

std::string escaped(std::string_view text, LineBreaks line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            put_ascii(out, text[at], line_breaks);
            ++at;
            continue;
        }
        const int length = utf8_sequence_length(text, at);
        if (length < 0) {
            out.append(text.substr(at, static_cast<std::size_t>(-length)));
            at += static_cast<std::size_t>(-length);
            continue;
        }
        const char32_t c = decode_utf8(text, at, length);
        if (unseen(c))
            put_code_point(out, c);
        else
            out.append(text.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace

std::string visible(std::string_view text) { return escaped(text, LineBreaks::escaped); }

std::string visible_lines(std::string_view text) { return escaped(text, LineBreaks::kept); }

}  // namespace ombrivale::text
