#include "icons/png_encoding.h"

#include <libdeflate.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "icons/byte_order.h"

namespace ombrivale::runtime::icons {

namespace {

using namespace std::string_view_literals;

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

void append_be32(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, sizeof bytes);
}

// Length, type, data, and the CRC of type and data.
void append_chunk(std::string& out, const char (&type)[5], std::span<const unsigned char> data) {
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t covered = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    append_be32(out, libdeflate_crc32(0, out.data() + covered, 4 + data.size()));
}

// Fast compression and no row filters: an icon is encoded once and only ever decoded in memory, so
// encoding time counts and a few more bytes do not.
constexpr int compression_level = 1;

}  // namespace

std::optional<std::string> encode_png(const Picture& picture) {
    if (!picture_size_allowed(picture.width, picture.height) ||
        picture.rgba.size() != std::size_t{picture.width} * picture.height * 4)
        return std::nullopt;
    const std::size_t pixel_bytes = std::size_t{picture.width} * 4;
    const std::size_t row_bytes = 1 + pixel_bytes;  // the filter type, then the pixels
    std::vector<unsigned char> rows(row_bytes * picture.height);
    for (std::size_t y = 0; y < picture.height; ++y) {
        unsigned char* row = rows.data() + row_bytes * y;
        row[0] = 0;
        picture.rgba.copy(reinterpret_cast<char*>(row + 1), pixel_bytes, pixel_bytes * y);
    }
    const Compressor compressor(libdeflate_alloc_compressor(compression_level));
    if (!compressor) return std::nullopt;
    std::vector<unsigned char> deflated(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    const std::size_t deflated_size =
        libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), deflated.data(), deflated.size());
    if (deflated_size == 0) return std::nullopt;

    std::string header;
    append_be32(header, picture.width);
    append_be32(header, picture.height);
    header += std::string_view("\x08\x06\0\0\0", 5);  // 8 bits, RGBA, deflate, the one filter method, no interlace
    std::string png(png_signature);
    png.reserve(8 + 25 + 12 + deflated_size + 12);
    append_chunk(png, "IHDR", std::span(reinterpret_cast<const unsigned char*>(header.data()), header.size()));
    append_chunk(png, "IDAT", std::span(deflated.data(), deflated_size));
    append_chunk(png, "IEND", {});
    return png;
}

// The signature, then the header chunk: its length (13), its type, the width and the height.
std::optional<PngSize> png_header_size(std::string_view bytes) {
    if (bytes.size() < 24 || !bytes.starts_with(png_signature) || read_number(bytes.substr(8), 4, true) != 13 ||
        bytes.substr(12, 4) != "IHDR"sv)
        return std::nullopt;
    return PngSize{.width = read_number(bytes.substr(16), 4, true), .height = read_number(bytes.substr(20), 4, true)};
}

std::optional<PngSize> icon_png_size(std::string_view bytes) {
    constexpr std::size_t framing = 12;  // length, type, CRC
    const std::optional<PngSize> size = png_header_size(bytes);
    if (!size || !picture_size_allowed(size->width, size->height) || bytes.size() > max_icon_png_bytes ||
        bytes.substr(24, 5) != std::string_view("\x08\x06\0\0\0", 5))
        return std::nullopt;
    // After the header chunk, image data only, then the end chunk and nothing after it.
    std::size_t at = png_signature.size() + framing + 13;
    while (at <= bytes.size() && bytes.size() - at >= framing) {
        const std::uint32_t length = read_number(bytes.substr(at), 4, true);
        if (length > bytes.size() - at - framing) return std::nullopt;
        const std::string_view type = bytes.substr(at + 4, 4);
        at += framing + length;
        if (type == "IEND"sv) return at == bytes.size() && length == 0 ? size : std::nullopt;
        if (type != "IDAT"sv) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ombrivale::runtime::icons
