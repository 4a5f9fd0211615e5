#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the icon normaliser accepts as an SVG document before the renderer sees a byte of it.
namespace ombrivale::runtime::icons {

// The most a gzip-compressed icon may inflate to: the same ceiling as an icon's answer body, so a
// small body cannot grow into gigabytes.
inline constexpr std::size_t max_inflated_bytes = 10 * 1024 * 1024;

// The bytes of the first gzip member of `compressed`; none when the gzip data is damaged or cut
// short, or when it would inflate to more than `limit` bytes. Bytes after the member are ignored.
std::optional<std::string> inflate_gzip(std::string_view compressed, std::size_t limit);

// The document text the renderer is given: bytes that begin with the gzip magic 0x1F 0x8B are
// inflated first (up to `max_inflated_bytes`); the text must be UTF-8. None otherwise. A text that
// passes never begins with the gzip magic, so the renderer never inflates anything itself.
std::optional<std::string> svg_text(std::string bytes);

}  // namespace ombrivale::runtime::icons
