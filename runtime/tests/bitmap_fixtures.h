#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/base64.h"
#include "support/hostile_icons.h"

// Bitmaps laid out byte by byte, whole or broken where a test needs them broken. Their pixel data
// is never valid: what is checked of them is their framing and their headers.
namespace ombrivale::runtime::icons::fixtures {

inline std::string number(std::uint32_t value, std::size_t size, bool big_endian) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at, value >>= 8)
        bytes[big_endian ? size - 1 - at : at] = static_cast<char>(value & 0xFF);
    return bytes;
}

// `text` `count` times over.
inline std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t at = 0; at < count; ++at) out += text;
    return out;
}

// A PNG chunk; its CRC is not checked before libpng reads it.
inline std::string chunk(std::string_view type, std::string_view data) {
    return number(static_cast<std::uint32_t>(data.size()), 4, true) + std::string(type) + std::string(data) + "crc!";
}

// A chunk that claims `claimed` bytes of data and holds `held`.
inline std::string chunk_claiming(std::string_view type, std::uint32_t claimed, std::size_t held) {
    return number(claimed, 4, true) + std::string(type) + std::string(held, 'x') + "crc!";
}

inline const std::string png_start = "\x89PNG\r\n\x1a\n";
inline const std::string ihdr = chunk("IHDR", std::string(13, '\0'));
inline const std::string iend = chunk("IEND", "");
inline const std::string png = png_start + ihdr + chunk("IDAT", "pixels") + iend;

// A whole PNG whose header says `width` x `height`, 8-bit RGBA.
inline std::string png_of(std::uint32_t width, std::uint32_t height) {
    return png_start +
           chunk("IHDR", number(width, 4, true) + number(height, 4, true) + std::string("\x08\x06\0\0\0", 5)) +
           chunk("IDAT", "pixels") + iend;
}

inline std::string ico_header(std::uint32_t count) { return std::string("\0\0\1\0", 4) + number(count, 2, false); }
inline std::string ico_entry(std::uint32_t size, std::uint32_t offset) {
    return std::string(8, '\0') + number(size, 4, false) + number(offset, 4, false);
}
// An ICO of these images, one after another behind the directory.
inline std::string ico(const std::vector<std::string>& images) {
    std::string directory = ico_header(static_cast<std::uint32_t>(images.size()));
    std::string data;
    for (const std::string& image : images) {
        const std::size_t offset = 6 + 16 * images.size() + data.size();
        directory += ico_entry(static_cast<std::uint32_t>(image.size()), static_cast<std::uint32_t>(offset));
        data += image;
    }
    return directory + data;
}

// An ICO image that is a bitmap: its 40-byte info header (width, then height counting the mask), then
// a few bytes for pixels.
inline std::string ico_bitmap(std::uint32_t width, std::uint32_t height_with_mask) {
    return number(40, 4, false) + number(width, 4, false) + number(height_with_mask, 4, false) + std::string(28, '\0') +
           "pixels";
}

// A JPEG segment: its marker, its length (which counts itself), its data.
using testing::hostile_icons::jpeg_segment;

// A baseline frame header: precision, height, width, one component.
inline std::string jpeg_frame(std::uint32_t width, std::uint32_t height, unsigned char marker = 0xC0) {
    return jpeg_segment(marker,
                        "\x08" + number(height, 2, true) + number(width, 2, true) + std::string("\x01\x01\x11\x00", 4));
}
// A JPEG of these segments after its start of image, then a scan and its end of image.
inline std::string jpeg(std::string_view segments) {
    return "\xFF\xD8" + std::string(segments) + jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) +
           "scan\xFF\xD9";
}
inline const std::string jpeg_app0 = jpeg_segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

// A GIF image: its descriptor (left, top, width, height, no colour table), the LZW code size and one
// data sub-block.
inline std::string gif_image(std::uint32_t width, std::uint32_t height) {
    return "," + number(0, 4, false) + number(width, 2, false) + number(height, 2, false) +
           std::string("\0\x02\x02\x44\x01\0", 6);
}
// A GIF of a logical screen with a global colour table of two entries, then `blocks`, then the trailer.
inline std::string gif(std::uint32_t width, std::uint32_t height, std::string_view blocks) {
    return "GIF89a" + number(width, 2, false) + number(height, 2, false) + std::string("\x80\0\0", 3) +
           std::string(6, '\xFF') + std::string(blocks) + ";";
}

// `bytes` as a base64 data: URL of `media_type`.
inline std::string data_url(std::string_view media_type, std::string_view bytes) {
    return "data:" + std::string(media_type) + ";base64," +
           encoding::encode_base64({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

}  // namespace ombrivale::runtime::icons::fixtures
