#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "icons/icon_format.h"

// The bitmaps an SVG document carries as data: URLs, checked before the renderer sees the document:
// the renderer hands each to its image loader with no limit at all, so a 36 KiB document claiming
// one bitmap of 15000 x 15000 took 1.56 GB and 11 s.
namespace ombrivale::runtime::icons {

// The most pixels the bitmaps of one document may claim together: four bitmaps of the largest size
// the desktop decodes, 64 MiB at 8-bit RGBA, which the renderer keeps while the document draws, with
// one decoder's working memory on top (four progressive JPEGs of that size peaked at 130 MB). An
// icon drawn from a photo or from a few layered pictures fits; hundreds of 2048 x 2048 images of a
// few KB each, which a mebibyte of document holds and which decode to gigabytes, do not.
inline constexpr std::uint64_t max_embedded_pixels = std::uint64_t{4} * max_bitmap_side * max_bitmap_side;

// The pixels the renderer decodes for the URL `reference` names: 0 for anything but a data: URL
// (without a base address the renderer loads nothing else); the sum of the picture sizes of a
// data: URL that holds a whole PNG, JPEG, GIF or ICO (see `bitmap_format`) under that format's own
// media type, every side from 1 to `max_bitmap_side` (see `pixel_sizes`). None for any other data:
// URL: a document, a style sheet, text, a bitmap too large, cut short, under another media type or
// none (the loader would then pick a reader by guessing).
std::optional<std::uint64_t> embedded_pixels(std::string_view reference);

// Whether the renderer may be given `document`: every data: URL in it names a bitmap that
// `embedded_pixels` accepts, all of them together within `max_embedded_pixels`. The document is
// read by the renderer's own XML parser with the renderer's settings, so entities and character
// references spell the same text for both; then every attribute is read as a URL and, with the
// text of style elements, as CSS (`css_references`). False for a document that does not parse, one
// that names a style sheet in a processing instruction (it can only come from a data: URL, and is
// not a bitmap), and CSS that spells "data:" anywhere else than in a URL it names: a tokenizer of
// another version might read a URL there.
bool embedded_images_verified(std::string_view document);

}  // namespace ombrivale::runtime::icons
