#pragma once

#include <optional>
#include <string_view>

#include "icons/picture.h"

// The decoding of an access's icon, what an icon worker runs on the service's bytes. Nothing else
// reads them: the application receives the picture.
namespace ombrivale::runtime::icons {

// The icon drawn on a 128 x 128 canvas, decided from its bytes alone (see `whole_bitmap`), never
// from the content type the service named: scaled so its longer side fills the square, centred,
// transparent around it. A whole bitmap within its limits (each picture its headers announce
// `max_bitmap_side` at most on each side) is decoded by its own format's reader and nothing else.
// Anything else can only be an SVG document, plain or gzip-compressed. None when it cannot be
// drawn: not an SVG document (see `svg_text`), so no bitmap past its limits either; a document the
// renderer may not be given (see `document_accepted`: a bitmap in it that is not verified or too
// large, too much text from its entities or in its text elements); no usable size; or a decoder,
// renderer or canvas failure.
//
// The document never reaches a file or the network: it is read without a base address, so any
// reference other than a data: URL is refused by the renderer.
std::optional<Picture> draw_icon(std::string_view bytes);

// Loads what the decoders would otherwise load on their first icon (the image loaders of each
// bitmap format, the font configuration and the default font), so that a worker can give up opening
// files before it reads an icon.
void load_decoders();

}  // namespace ombrivale::runtime::icons
