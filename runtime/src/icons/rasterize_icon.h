#pragma once

#include <optional>

#include "api/icon.h"

namespace ombrivale::runtime::icons {

// An access's icon in a form the user interface can show, decided from its bytes alone (see
// `whole_bitmap`), never from the content type the service named. A whole bitmap within its limits,
// of a format the desktop decodes, comes back unchanged; the desktop decodes it within its limits.
// Anything else can only be an SVG document, plain or gzip-compressed, and becomes a 128 x 128 RGBA
// PNG ("image/png"): scaled so its longer side fills the square, centred, transparent around it.
// None when it cannot be drawn: not an SVG document (see `svg_text`), so no bitmap past its limits
// either; a document the renderer may not be given (see `document_accepted`: a bitmap in it that is
// not verified or too large, too much text from its entities or in its text elements); no usable
// size; or a renderer or encoder failure.
//
// The document never reaches a file or the network: it is read without a base address, so any
// reference other than a data: URL is refused by the renderer.
std::optional<api::Icon> rasterize_icon(api::Icon icon);

}  // namespace ombrivale::runtime::icons
