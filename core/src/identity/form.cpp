#include "identity/form.h"

#include <algorithm>

#include "encoding/percent.h"
#include "text/utf8.h"

namespace ombrivale::identity {

namespace {

bool is_kept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void append_encoded(std::string_view text, SecretWriter& out) {
    for (const unsigned char c : text) {
        if (is_kept(c)) {
            out.append(static_cast<char>(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            encoding::append_percent_escape(c, out);
        }
    }
}

// A "+" is a space only where it stands as itself: "%2B" still decodes to "+".
std::string decode_component(std::string_view text) {
    std::string spaced(text);
    std::ranges::replace(spaced, '+', ' ');
    return text::lossy_utf8(encoding::percent_decode(spaced));
}

}  // namespace

SecretString form_encode(std::span<const FormPair> pairs) {
    SecretWriter out;
    for (const auto& [name, value] : pairs) {
        if (out.size() != 0) out.append('&');
        append_encoded(name, out);
        out.append('=');
        append_encoded(value, out);
    }
    return std::move(out).finish();
}

std::map<std::string, std::string> form_decode(std::string_view query) {
    std::map<std::string, std::string> decoded;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        decoded.insert_or_assign(decode_component(name), decode_component(value));
    }
    return decoded;
}

}  // namespace ombrivale::identity
