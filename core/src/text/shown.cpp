#include "text/shown.h"

#include "text/unseen.h"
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
    // Marks and zero-width characters stay: a name is a label of its own or isolated inside a
    // sentence, so a mark reaches no further than the name, and the joiners are part of how
    // Persian, Indic scripts and emoji are spelt.
    if (is_control(c) || is_direction_control(c)) return Fate::Drop;
    return Fate::Keep;
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const int length = utf8_sequence_length(text, at);
        const auto size = static_cast<std::size_t>(length < 0 ? -length : length);
        const Fate fate = length < 0 ? Fate::Keep : fate_of(decode_utf8(text, at, length));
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
