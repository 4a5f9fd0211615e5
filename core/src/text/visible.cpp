#include "text/visible.h"

namespace ombrivale::text {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex(std::string& out, unsigned char value) {
    out += hex_digits[value >> 4];
    out += hex_digits[value & 0xF];
}

// A C1 control (U+0080 to U+009F) in UTF-8: 0xC2 followed by 0x80 to 0x9F.
bool c1_at(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

enum class LineBreaks { escaped, kept };

std::string escaped(std::string_view text, LineBreaks line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += line_breaks == LineBreaks::kept ? "\n" : "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            put_hex(out, byte);
        } else if (c1_at(text, i)) {
            out += "\\u00";
            put_hex(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string visible(std::string_view text) { return escaped(text, LineBreaks::escaped); }

std::string visible_lines(std::string_view text) { return escaped(text, LineBreaks::kept); }

}  // namespace ombrivale::text
