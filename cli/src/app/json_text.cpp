#include "app/json_text.h"

#include "json/write_string.h"
#include "text/unseen.h"
#include "text/utf8.h"

namespace ombrivale::cli {
namespace {

// A piece `json::write_string` hands over, with the control characters it left as they are
// escaped: every one of them is U+007F to U+009F, one byte of code point.
void append_escaping_controls(std::string& out, std::string_view piece) {
    std::size_t plain = 0;
    for (std::size_t at = 0; at < piece.size();) {
        if (static_cast<unsigned char>(piece[at]) < 0x7F) {
            ++at;
            continue;
        }
        const int length = text::utf8_sequence_length(piece, at);
        const auto size = static_cast<std::size_t>(length < 0 ? -length : length);
        // Bytes that are not UTF-8 are no control character: they pass as they came.
        const char32_t c = length > 0 ? text::decode_utf8(piece, at, length) : U'\uFFFD';
        if (text::is_control(c)) {
            out.append(piece.substr(plain, at - plain));
            out += json::detail::escape_of(static_cast<unsigned char>(c)).view();
            plain = at + size;
        }
        at += size;
    }
    out.append(piece.substr(plain));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    json::write_string(text, [&out](std::string_view piece) { append_escaping_controls(out, piece); });
}

}  // namespace ombrivale::cli
