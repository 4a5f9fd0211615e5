#pragma once

#include <cstdint>
#include <string>

// What a worker hands back for an icon: pixels, never a file format, so nothing of what the service
// sent reaches an image reader in the application.
namespace ombrivale::runtime::icons {

// The longest side of a picture, in pixels: every icon is drawn on a square of this side.
inline constexpr std::uint32_t max_picture_side = 128;

// Straight (not premultiplied) 8-bit R, G, B, A, row after row, `width` x `height` pixels.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string rgba;
    bool operator==(const Picture&) const = default;
};

// Whether a picture of this size may be drawn: each side from 1 to `max_picture_side`.
constexpr bool picture_size_allowed(std::uint32_t width, std::uint32_t height) {
    return width >= 1 && height >= 1 && width <= max_picture_side && height <= max_picture_side;
}

}  // namespace ombrivale::runtime::icons
