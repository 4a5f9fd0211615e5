#pragma once

#include <optional>

// Where an icon's document lands on the square canvas.
namespace ombrivale::runtime::icons {

// The side of the square every icon is drawn on, in pixels.
inline constexpr int icon_side = 128;

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// What the renderer says of a document's size.
struct IntrinsicSize {
    // Width and height, when both resolve to pixels (neither missing nor a percentage).
    std::optional<Size> in_pixels;
    // The viewBox's extent, when the document has one.
    std::optional<Size> view_box;
};

// The size the document is drawn at before scaling: its width and height, else its viewBox;
// none when it has neither.
std::optional<Size> document_size(const IntrinsicSize& intrinsic);

// Scale by `scale` on both axes, then move by (`left`, `top`).
struct Placement {
    float scale = 0;
    float left = 0;
    float top = 0;
    bool operator==(const Placement&) const = default;
};

// The longer side fills the canvas and the shorter one is centred between transparent margins:
// scale = icon_side / max(width, height). None for a zero, negative or non-finite size, or one
// whose scale or margins are not finite numbers.
std::optional<Placement> placement(Size size);

}  // namespace ombrivale::runtime::icons
