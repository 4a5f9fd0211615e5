#include "icons/icon_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "icons/byte_order.h"

namespace ombrivale::runtime::icons {

namespace {

using namespace std::string_view_literals;

// After the signature, each chunk: its length, its type, its data, a CRC. Bytes after the end chunk
// are never read.
bool whole_png(std::string_view bytes) {
    constexpr std::size_t framing = 12;
    if (!bytes.starts_with(png_signature)) return false;
    std::size_t at = png_signature.size();
    while (bytes.size() - at >= framing) {
        const std::uint32_t length = read_number(bytes.substr(at), 4, true);
        if (length > bytes.size() - at - framing) return false;
        const bool end = bytes.substr(at + 4, 4) == "IEND"sv;
        at += framing + length;
        if (end) return true;
    }
    return false;
}

// An image that is a PNG goes to libpng as it is.
bool whole_ico(std::string_view bytes) {
    const std::optional<std::vector<std::string_view>> images = ico_images(bytes);
    return images && std::ranges::none_of(*images, [](std::string_view image) {
               return image.starts_with(png_signature) && !whole_png(image);
           });
}

// The signature and end marker must not overlap: "\xFF\xD8\xFF\xD9" is no JPEG.
bool framed(std::string_view bytes, std::string_view signature, std::string_view end) {
    return bytes.size() >= signature.size() + end.size() && bytes.starts_with(signature) && bytes.ends_with(end);
}

}  // namespace

std::optional<std::vector<std::string_view>> ico_images(std::string_view bytes) {
    constexpr std::size_t header = 6;
    constexpr std::size_t entry = 16;
    if (bytes.size() < header || !bytes.starts_with("\0\0\1\0"sv)) return std::nullopt;
    const std::size_t count = read_number(bytes.substr(4), 2, false);
    if (count == 0 || bytes.size() < header + count * entry) return std::nullopt;
    std::vector<std::string_view> images;
    images.reserve(count);
    for (std::size_t image = 0; image < count; ++image) {
        const std::string_view fields = bytes.substr(header + image * entry, entry);
        const std::size_t size = read_number(fields.substr(8), 4, false);
        const std::size_t offset = read_number(fields.substr(12), 4, false);
        if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
        images.push_back(bytes.substr(offset, size));
    }
    return images;
}

std::optional<BitmapFormat> bitmap_format(std::string_view bytes) {
    if (whole_png(bytes)) return BitmapFormat::png;
    if (whole_ico(bytes)) return BitmapFormat::ico;
    if (framed(bytes, "\xFF\xD8\xFF"sv, "\xFF\xD9"sv)) return BitmapFormat::jpeg;
    if (framed(bytes, "GIF87a"sv, ";"sv) || framed(bytes, "GIF89a"sv, ";"sv)) return BitmapFormat::gif;
    return std::nullopt;
}

}  // namespace ombrivale::runtime::icons
