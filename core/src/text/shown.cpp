#include "text/shown.h"

#include "text/unseen.h"

namespace ombrivale::text {
namespace {

bool is_line_break(char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029': return true;
        default: return false;
    }
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool after_cr = false;
    for (Characters characters(text); !characters.done();) {
        const Character c = characters.next();
        // A Windows line break is one break, one space.
        const bool crlf = after_cr && c.code_point == U'\n';
        after_cr = c.code_point == U'\r';
        if (!c.utf8 || !c.unseen)
            out += c.bytes;
        else if (is_line_break(c.code_point) && !crlf)
            out += ' ';
    }
    return out;
}

std::string isolated(std::string_view text) { return "\u2068" + one_line(text) + "\u2069"; }

}  // namespace ombrivale::text
