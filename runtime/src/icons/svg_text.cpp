#include "icons/svg_text.h"

#include <utility>

#include "icons/inflate.h"
#include "text/utf8.h"

namespace ombrivale::runtime::icons {

namespace {

bool is_gzip(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

}  // namespace

std::optional<std::string> svg_text(std::string bytes) {
    if (is_gzip(bytes)) {
        std::optional<std::string> inflated = inflate(bytes, Wrapper::gzip, max_document_bytes);
        if (!inflated) return std::nullopt;
        bytes = std::move(*inflated);
    }
    if (bytes.size() > max_document_bytes) return std::nullopt;
    // Not UTF-8 also covers an inflated text that is gzip again: 0x8B cannot follow 0x1F in UTF-8.
    if (!text::is_utf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace ombrivale::runtime::icons
