#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "icons/icon_format.h"

// The picture sizes a bitmap's headers announce: what a decoder allocates for before it has read a
// single pixel, so a file of a few KB can claim gigabytes.
namespace ombrivale::runtime::icons {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Every size the headers of a `format` bitmap announce, as they say it (zero included): a PNG's
// header chunk; a JPEG's frame headers (SOF) before its first scan; a GIF's logical screen, then each
// image descriptor; each image of an ICO, by the header chunk of one that is a PNG, else by its
// bitmap header, whose height counts the mask too and so is halved. None when a header is cut short
// or missing, or the bytes are not laid out as the format lays them out (a JPEG segment or a GIF
// block of the wrong kind or running past the end, a GIF without its trailer).
std::optional<std::vector<PixelSize>> pixel_sizes(BitmapFormat format, std::string_view bytes);

}  // namespace ombrivale::runtime::icons
