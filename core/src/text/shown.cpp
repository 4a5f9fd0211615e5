#include "text/shown.h"

#include <cstdint>

#include "text/utf8.h"

namespace ombrivale::text {
namespace {

enum class Fate { Keep, Space, Drop };

Fate fate_of(char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029': return Fate::Space;
        default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return Fate::Drop;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return Fate::Drop;
    return Fate::Keep;
}

char32_t decode(std::string_view bytes, std::size_t at, int length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (length == 1) return byte(at);
    char32_t c = byte(at) & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (byte(at + k) & 0x3F);
    return c;
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const int length = utf8_sequence_length(text, at);
        const auto size = static_cast<std::size_t>(length < 0 ? -length : length);
        const Fate fate = length < 0 ? Fate::Keep : fate_of(decode(text, at, length));
        // A Windows line break is one break, one space.
        const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if (fate == Fate::Keep)
            out.append(text.substr(at, size));
        else if (fate == Fate::Space)
            out.push_back(' ');
        at += crlf ? 2 : size;
    }
    return out;
}

std::string isolated(std::string_view text) { return "\u2068" + one_line(text) + "\u2069"; }

}  // namespace ombrivale::text
