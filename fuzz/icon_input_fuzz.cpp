// Arbitrary bytes through the icon normaliser's own input handling, the part before the renderer:
// gzip and zlib inflation under their ceiling, the UTF-8 requirement, the size and placement rules,
// what a bitmap's readers keep, and the check of what a document embeds, spells and lays out (its
// XML read by libxml2, which is C and not built with sanitizers; the CSS tokenizer, the data: URLs
// and the bitmap headers are ours). The renderer itself (librsvg) is not built with sanitizers and
// stays out. Besides memory faults, it looks for a ceiling that lets more through, a count of what a
// stream inflates to that differs from inflating it, a text the renderer would inflate again, a
// placement off the canvas, a data: URL that does not decode to what was encoded, a bitmap accepted
// beyond its sides or its metadata budget, and a URL in CSS that the count of "data:" in its
// unescaped text would not see.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "encoding/base64.h"
#include "icons/bitmap_sizes.h"
#include "icons/css_references.h"
#include "icons/data_url.h"
#include "icons/document_check.h"
#include "icons/icon_format.h"
#include "icons/icon_geometry.h"
#include "icons/inflate.h"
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
    for (const auto wrapper : {icons::Wrapper::gzip, icons::Wrapper::zlib}) {
        const auto inflated = icons::inflate(input, wrapper, small_limit);
        if (inflated) require(inflated->size() <= small_limit);
        require(icons::inflated_size(input, wrapper, small_limit) ==
                (inflated ? std::optional(inflated->size()) : std::nullopt));
    }
    const auto text = icons::svg_text(std::string(input));
    if (!text) return;
    require(text->size() <= icons::max_document_bytes);
    require(ombrivale::text::is_utf8(*text));
    require(!text->starts_with("\x1f\x8b"));
    (void)icons::document_accepted(*text);
}

// The input as each bitmap format, and as the bytes of a data: URL.
void check_bitmap(std::string_view input) {
    for (const auto format :
         {icons::BitmapFormat::png, icons::BitmapFormat::jpeg, icons::BitmapFormat::gif, icons::BitmapFormat::ico}) {
        const auto sizes = icons::pixel_sizes(format, input);
        if (sizes) require(!sizes->empty() && (format != icons::BitmapFormat::png || sizes->size() == 1));
    }
    const std::string url =
        "data:image/png;base64," +
        ombrivale::encoding::encode_base64({reinterpret_cast<const unsigned char*>(input.data()), input.size()});
    require(icons::decode_data_url(url) == icons::DataUrl{.media_type = "image/png", .bytes = std::string(input)});
    const auto cost = icons::embedded_cost(url);
    if (!cost) return;
    const auto bitmap = icons::whole_bitmap(input);
    require(bitmap.has_value() && bitmap->png_metadata_bytes <= icons::max_png_metadata_bytes &&
            cost->png_metadata_bytes == bitmap->png_metadata_bytes);
    const auto sizes = icons::pixel_sizes(bitmap->format, input);
    require(sizes.has_value());
    for (const icons::PixelSize size : *sizes)
        require(size.width >= 1 && size.height >= 1 && size.width <= icons::max_bitmap_side &&
                size.height <= icons::max_bitmap_side);
}

// The input as CSS and as a reference: every "data:" a reference holds is in the unescaped text.
void check_css(std::string_view input) {
    std::size_t named = 0;
    for (const std::string& reference : icons::css_references(input))
        named += icons::data_schemes_in(icons::url_text(reference));
    require(named <= icons::data_schemes_in(icons::css_unescaped(input)));
    if (const auto url = icons::decode_data_url(input)) require(icons::is_data_url(input));
    if (!icons::is_data_url(input)) require(icons::embedded_cost(input) == icons::EmbeddedCost{});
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
    check_bitmap(input);
    check_css(input);
    return 0;
}
