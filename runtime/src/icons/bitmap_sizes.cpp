#include "icons/bitmap_sizes.h"

#include <cstddef>

#include "icons/byte_order.h"

namespace ombrivale::runtime::icons {

namespace {

using namespace std::string_view_literals;

using Sizes = std::vector<PixelSize>;

// Reads forward through the bytes; a read past their end fails.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    std::optional<std::string_view> take(std::size_t count) {
        if (count > rest_.size()) return std::nullopt;
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }
    bool skip(std::size_t count) { return take(count).has_value(); }
    std::optional<unsigned char> byte() {
        const auto taken = take(1);
        if (!taken) return std::nullopt;
        return static_cast<unsigned char>((*taken)[0]);
    }
    std::optional<std::uint32_t> number(std::size_t size, bool big_endian) {
        const auto taken = take(size);
        if (!taken) return std::nullopt;
        return read_number(*taken, size, big_endian);
    }

private:
    std::string_view rest_;
};

std::optional<PixelSize> png_size(std::string_view bytes) {
    const std::optional<PngSize> size = png_header_size(bytes);
    if (!size) return std::nullopt;
    return PixelSize{.width = size->width, .height = size->height};
}

// SOF0 to SOF15; C4, C8 and CC in that range are other segments.
bool is_frame_header(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Segments from the start of image up to the first scan, which is where a decoder has read the
// header: each a marker (0xFF, any fill bytes 0xFF, its code), then for most a length that counts
// itself. A frame header holds the precision, the height, then the width.
std::optional<Sizes> jpeg_sizes(std::string_view bytes) {
    if (!bytes.starts_with("\xFF\xD8"sv)) return std::nullopt;
    Reader in(bytes.substr(2));
    Sizes sizes;
    for (;;) {
        if (in.byte() != 0xFF) return std::nullopt;
        std::optional<unsigned char> marker = in.byte();
        while (marker == 0xFF) marker = in.byte();
        if (!marker || *marker == 0x00 || *marker == 0xD8) return std::nullopt;
        if (*marker == 0xDA || *marker == 0xD9) break;                          // the first scan, or the end
        if ((*marker >= 0xD0 && *marker <= 0xD7) || *marker == 0x01) continue;  // no length, no data
        const std::optional<std::uint32_t> length = in.number(2, true);
        if (!length || *length < 2) return std::nullopt;
        const std::optional<std::string_view> segment = in.take(*length - 2);
        if (!segment) return std::nullopt;
        if (!is_frame_header(*marker)) continue;
        if (segment->size() < 5) return std::nullopt;
        sizes.push_back(
            {.width = read_number(segment->substr(3), 2, true), .height = read_number(segment->substr(1), 2, true)});
    }
    if (sizes.empty()) return std::nullopt;
    return sizes;
}

// A colour table follows when the flags' top bit is set: 2^(n + 1) entries of three bytes.
bool skip_color_table(Reader& in, unsigned char flags) {
    return (flags & 0x80) == 0 || in.skip(std::size_t{3} << ((flags & 0x07) + 1));
}

// Data sub-blocks, each its size then its bytes, up to an empty one.
bool skip_sub_blocks(Reader& in) {
    for (;;) {
        const std::optional<unsigned char> size = in.byte();
        if (!size) return false;
        if (*size == 0) return true;
        if (!in.skip(*size)) return false;
    }
}

// The logical screen (width, height, flags, background, aspect), then blocks up to the trailer ';':
// extensions '!' and images ',' (left, top, width, height, flags), each with its data sub-blocks.
std::optional<Sizes> gif_sizes(std::string_view bytes) {
    if (!bytes.starts_with("GIF87a"sv) && !bytes.starts_with("GIF89a"sv)) return std::nullopt;
    Reader in(bytes.substr(6));
    const auto width = in.number(2, false);
    const auto height = in.number(2, false);
    const auto flags = in.byte();
    if (!width || !height || !flags || !in.skip(2) || !skip_color_table(in, *flags)) return std::nullopt;
    Sizes sizes{{.width = *width, .height = *height}};
    for (;;) {
        const std::optional<unsigned char> introducer = in.byte();
        if (introducer == ';') return sizes;
        if (introducer == '!') {
            if (!in.skip(1) || !skip_sub_blocks(in)) return std::nullopt;  // the label, then the data
        } else if (introducer == ',') {
            const bool placed = in.skip(4);
            const auto image_width = in.number(2, false);
            const auto image_height = in.number(2, false);
            const auto image_flags = in.byte();
            if (!placed || !image_width || !image_height || !image_flags) return std::nullopt;
            sizes.push_back({.width = *image_width, .height = *image_height});
            // The colour table, the LZW code size, then the data.
            if (!skip_color_table(in, *image_flags) || !in.skip(1) || !skip_sub_blocks(in)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
}

// A signed 32-bit field's size: negative means rows run top down.
std::uint32_t magnitude(std::uint32_t field) { return static_cast<std::int32_t>(field) < 0 ? 0U - field : field; }

// An image is a PNG or a bitmap without its file header, whose 40-byte info header holds the width
// and the height of the picture and its mask together, as signed numbers.
std::optional<Sizes> ico_sizes(std::string_view bytes) {
    constexpr std::size_t info_header = 40;
    const std::optional<std::vector<std::string_view>> images = ico_images(bytes);
    if (!images) return std::nullopt;
    Sizes sizes;
    for (const std::string_view data : *images) {
        if (data.starts_with(png_signature)) {
            const std::optional<PixelSize> png = png_size(data);
            if (!png) return std::nullopt;
            sizes.push_back(*png);
        } else {
            if (data.size() < info_header) return std::nullopt;
            sizes.push_back({.width = magnitude(read_number(data.substr(4), 4, false)),
                             .height = magnitude(read_number(data.substr(8), 4, false)) / 2});
        }
    }
    return sizes;
}

}  // namespace

std::optional<std::vector<PixelSize>> pixel_sizes(BitmapFormat format, std::string_view bytes) {
    switch (format) {
        case BitmapFormat::png: {
            const std::optional<PixelSize> size = png_size(bytes);
            if (!size) return std::nullopt;
            return Sizes{*size};
        }
        case BitmapFormat::jpeg: return jpeg_sizes(bytes);
        case BitmapFormat::gif: return gif_sizes(bytes);
        case BitmapFormat::ico: return ico_sizes(bytes);
    }
    return std::nullopt;
}

}  // namespace ombrivale::runtime::icons
