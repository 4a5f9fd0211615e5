// Arbitrary bytes through the icon normaliser's own input handling, the part before the renderer:
// gzip inflation under its ceiling, the UTF-8 requirement, and the size and placement rules. The
// renderer itself (librsvg) is not built with sanitizers and stays out. Besides memory faults, it
// looks for a ceiling that lets more through, a text the renderer would inflate again, and a
// placement off the canvas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "icons/icon_geometry.h"
#include "icons/svg_text.h"
#include "text/utf8.h"

namespace {

namespace icons = ombrivale::runtime::icons;

void require(bool holds) {
    if (!holds) std::abort();
}

// A ceiling small enough that short inputs reach it.
constexpr std::size_t small_limit = 4096;

void check_text(std::string_view input) {
    if (const auto inflated = icons::inflate_gzip(input, small_limit)) require(inflated->size() <= small_limit);
    const auto text = icons::svg_text(std::string(input));
    if (!text) return;
    require(text->size() <= icons::max_document_bytes);
    require(ombrivale::text::is_utf8(*text));
    require(!text->starts_with("\x1f\x8b"));
}

// The first 32 bytes as four numbers: the size in pixels and the viewBox's extent.
void check_placement(std::string_view input) {
    double numbers[4];
    if (input.size() < sizeof numbers) return;
    std::memcpy(numbers, input.data(), sizeof numbers);
    const icons::IntrinsicSize intrinsic{icons::Size{numbers[0], numbers[1]}, icons::Size{numbers[2], numbers[3]}};
    const auto size = icons::document_size(intrinsic);
    if (!size) return;
    const auto placed = icons::placement(*size);
    if (!placed) return;
    constexpr float slack = 0.01F;
    constexpr float half = icons::icon_side / 2.0F;
    require(placed->scale > 0);
    require(placed->left >= -slack && placed->left <= half + slack);
    require(placed->top >= -slack && placed->top <= half + slack);
    require(placed->left <= slack || placed->top <= slack);  // the longer side fills the canvas
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_text(input);
    check_placement(input);
    return 0;
}
