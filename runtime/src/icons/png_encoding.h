#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "icons/picture.h"

// The PNG an icon's picture travels in to the views: written here, from pixels, and read back only
// by the desktop's PNG reader once its header has been checked.
namespace ombrivale::runtime::icons {

// The first bytes of every PNG file.
inline constexpr std::string_view png_signature{"\x89PNG\r\n\x1a\n", 8};

// `picture` as an 8-bit RGBA PNG; none when its size is not allowed (`picture_size_allowed`) or its
// pixels are not width x height x 4 bytes.
std::optional<std::string> encode_png(const Picture& picture);

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PngSize&) const = default;
};

// The size a PNG's header chunk claims, as it says it (zero included), when the bytes begin with the
// signature and the header chunk; none otherwise.
std::optional<PngSize> png_header_size(std::string_view bytes);

// The most bytes `encode_png` writes: the largest picture, unfiltered and stored without
// compression, with its chunks around it.
inline constexpr std::size_t max_icon_png_bytes = 80 * 1024;

// The size of a PNG laid out as `encode_png` lays it out: a header that claims a size a picture may
// have (`picture_size_allowed`), 8-bit RGBA, not interlaced; then image data only, then the end
// chunk; at most `max_icon_png_bytes`. None for anything else. What the desktop asks before it lets
// its PNG reader see the bytes, so that reader never meets a chunk of anybody else's.
std::optional<PngSize> icon_png_size(std::string_view bytes);

}  // namespace ombrivale::runtime::icons
