#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the icon normaliser accepts as an SVG document before the renderer sees a byte of it.
namespace ombrivale::runtime::icons {

// The longest document the renderer is given, plain or inflated from gzip. The renderer's memory
// grows with the document, about a hundredfold for small shapes: a document of 10 MiB (a gzip body
// of 25 KiB) took 900 MB and 13 s to draw, one of this size takes about a tenth of that. A
// mebibyte is still far more than any icon's drawing needs.
inline constexpr std::size_t max_document_bytes = 1024 * 1024;

// The document text the renderer is given: bytes that begin with the gzip magic 0x1F 0x8B are
// inflated first; the text must be UTF-8 and at most `max_document_bytes` long. None otherwise. A text that
// passes never begins with the gzip magic, so the renderer never inflates anything itself.
std::optional<std::string> svg_text(std::string bytes);

}  // namespace ombrivale::runtime::icons
