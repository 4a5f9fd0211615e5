#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "icons/icon_format.h"

// What an SVG document would make the renderer decode, expand or lay out, checked before the
// renderer sees the document. The renderer sets no limit of its own on any of it: a 36 KiB document
// claiming one bitmap of 15000 x 15000 took 1.56 GB and 11 s; 127 KB declaring an entity of 100 KB
// and naming it ten thousand times, 3 GB and four minutes; 30 KB of text in one text element, two
// minutes on a busy machine.
namespace ombrivale::runtime::icons {

// The most pixels the bitmaps of one document may claim together: four bitmaps of the largest size
// the desktop decodes, 64 MiB at 8-bit RGBA, which the renderer keeps while the document draws, with
// one decoder's working memory on top (four progressive JPEGs of that size peaked at 130 MB). An
// icon drawn from a photo or from a few layered pictures fits; hundreds of 2048 x 2048 images of a
// few KB each, which a mebibyte of document holds and which decode to gigabytes, do not.
inline constexpr std::uint64_t max_embedded_pixels = std::uint64_t{4} * max_bitmap_side * max_bitmap_side;

// The most text the entities of one document may spell out, every declaration and every expansion
// of one counted, nested ones included. The renderer expands an entity each time it is named, and
// keeps what it spells; a document's own text stays within the document's size. Icons exported with
// their editor's namespaces declared as entities spell a few hundred bytes.
inline constexpr std::size_t max_entity_text = 64 * 1024;

// The most characters the text elements of one document may hold together. Laying text out costs
// the renderer more than drawing anything else, and grows with the square of a text element's
// length: 4,000 characters took 3 s, 30,000 two minutes, and a mebibyte was still being laid out
// after six minutes, in 1.8 GB. An icon is drawn 128 pixels wide and shown at a few dozen points: it
// carries a word or two, a short label, and 256 characters at the smallest size anyone could read
// would already cover the canvas several times over.
inline constexpr std::size_t max_text_characters = 256;

// What the renderer decodes for the URL a reference names.
struct EmbeddedCost {
    std::uint64_t pixels = 0;
    // What the readers keep of its PNGs' ancillary chunks (see `max_png_metadata_bytes`).
    std::size_t png_metadata_bytes = 0;
    bool operator==(const EmbeddedCost&) const = default;
};

// What the renderer decodes for the URL `reference` names: nothing for anything but a data: URL
// (without a base address the renderer loads nothing else); for a data: URL that holds a whole PNG,
// JPEG, GIF or ICO (see `whole_bitmap`) under that format's own media type, every side from 1 to
// `max_bitmap_side` (see `pixel_sizes`), the sum of its picture sizes and its PNG metadata. None for
// any other data: URL: a document, a style sheet, text, a bitmap too large, cut short, under another
// media type or none (the loader would then pick a reader by guessing).
std::optional<EmbeddedCost> embedded_cost(std::string_view reference);

// Whether the renderer may be given `document`. It is read by the renderer's own XML parser with
// the renderer's settings, so entities and character references spell the same text for both, and
// none of what they spell is kept here beyond a style element's text. Every data: URL in it must
// name a bitmap that `embedded_cost` accepts, all of them together within `max_embedded_pixels`
// and `max_png_metadata_bytes`: every attribute is read as a URL and, with the text of style
// elements, as CSS (`css_references`). Its entities may spell at most `max_entity_text`, and its
// text elements hold at most `max_text_characters`. False for a document that does not parse, one
// that names a style sheet in a processing instruction (it can only come from a data: URL, and is
// not a bitmap), CSS that spells "data:" anywhere else than in a URL it names (a tokenizer of
// another version might read a URL there), and a text reference (`tref`), which draws the text of
// any element however often it is named and which no browser draws at all.
bool document_accepted(std::string_view document);

}  // namespace ombrivale::runtime::icons
