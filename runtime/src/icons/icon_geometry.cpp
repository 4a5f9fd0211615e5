#include "icons/icon_geometry.h"

#include <algorithm>
#include <cmath>

namespace ombrivale::runtime::icons {

std::optional<Size> document_size(const IntrinsicSize& intrinsic) {
    return intrinsic.in_pixels ? intrinsic.in_pixels : intrinsic.view_box;
}

std::optional<Placement> placement(Size size) {
    const auto width = static_cast<float>(size.width);
    const auto height = static_cast<float>(size.height);
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return std::nullopt;
    constexpr auto side = static_cast<float>(icon_side);
    const float scale = side / std::max(width, height);
    const Placement placed{scale, (side - width * scale) / 2, (side - height * scale) / 2};
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(placed.left) || !std::isfinite(placed.top))
        return std::nullopt;
    return placed;
}

}  // namespace ombrivale::runtime::icons
