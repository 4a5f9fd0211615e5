#pragma once

#include <optional>

#include "api/client.h"

namespace ombrivale::runtime::icons {

// An access's icon in a form the user interface can show. An SVG icon (a content type containing
// "svg", compared byte for byte) becomes a 128 x 128 RGBA PNG ("image/png"): scaled so its longer
// side fills the square, centred, transparent around it. Every other icon comes back unchanged and
// unchecked. None when an SVG icon cannot be drawn: not an SVG document (see `svg_text`), no usable
// size, or a renderer or encoder failure.
//
// The document never reaches a file or the network: it is read without a base address, so any
// reference other than a data: URL is refused by the renderer.
std::optional<api::Icon> rasterize_icon(api::Icon icon);

}  // namespace ombrivale::runtime::icons
