#include "icons/icon_format.h"

#include <algorithm>
#include <cstdint>

#include "icons/byte_order.h"
#include "icons/inflate.h"

namespace ombrivale::runtime::icons {

namespace {

using namespace std::string_view_literals;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// A chunk type's first letter in lower case makes it ancillary, its second in upper case public:
// libpng keeps the public ones it knows in memory for the reader to ask for, and reads past the
// private ones (an editor's layers, a signed manifest) without keeping a byte.
bool kept_by_libpng(std::string_view type) { return is_lower(type[0]) && is_upper(type[1]); }

// The zlib stream of a compressed chunk: after a keyword and its NUL, a zTXt or an iCCP has its
// compression method; an iTXt has a compression flag, the method, then a language tag and a
// translated keyword, each ended by a NUL, and is compressed only when the flag is set. None for
// any other chunk, or one laid out otherwise, which libpng gives up on before it inflates.
std::optional<std::string_view> compressed_stream(std::string_view type, std::string_view data) {
    const std::size_t keyword_end = data.find('\0');
    if (keyword_end == std::string_view::npos) return std::nullopt;
    std::string_view rest = data.substr(keyword_end + 1);
    if ((type == "zTXt"sv || type == "iCCP"sv) && !rest.empty()) return rest.substr(1);
    if (type != "iTXt"sv || rest.size() < 2 || rest[0] == '\0') return std::nullopt;
    rest.remove_prefix(2);
    for (int field = 0; field < 2; ++field) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end + 1);
    }
    return rest;
}

// Adds what a chunk costs its readers to `spent`: its data as libpng reads it whole, and what a
// compressed one inflates to. False once that passes the budget, or a stream does not inflate.
bool charge(std::string_view type, std::string_view data, std::size_t& spent) {
    if (!kept_by_libpng(type)) return true;
    if (data.size() > max_png_metadata_bytes - spent) return false;
    spent += data.size();
    const std::optional<std::string_view> stream = compressed_stream(type, data);
    if (!stream) return true;
    const std::optional<std::size_t> inflated = inflated_size(*stream, Wrapper::zlib, max_png_metadata_bytes - spent);
    if (!inflated) return false;
    spent += *inflated;
    return true;
}

// After the signature, each chunk: its length, its type, its data, a CRC. Bytes after the end chunk
// are never read.
bool whole_png(std::string_view bytes, std::size_t& metadata) {
    constexpr std::size_t framing = 12;
    if (!bytes.starts_with(png_signature)) return false;
    std::size_t at = png_signature.size();
    while (bytes.size() - at >= framing) {
        const std::uint32_t length = read_number(bytes.substr(at), 4, true);
        if (length > bytes.size() - at - framing) return false;
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IEND"sv) return true;
        if (!charge(type, bytes.substr(at + 8, length), metadata)) return false;
        at += framing + length;
    }
    return false;
}

// An image that is a PNG goes to libpng as it is.
bool whole_ico(std::string_view bytes, std::size_t& metadata) {
    const std::optional<std::vector<std::string_view>> images = ico_images(bytes);
    return images && std::ranges::all_of(*images, [&metadata](std::string_view image) {
               return !image.starts_with(png_signature) || whole_png(image, metadata);
           });
}

// The signature and end marker must not overlap: "\xFF\xD8\xFF\xD9" is no JPEG.
bool framed(std::string_view bytes, std::string_view signature, std::string_view end) {
    return bytes.size() >= signature.size() + end.size() && bytes.starts_with(signature) && bytes.ends_with(end);
}

// Every start-of-scan marker in the bytes: 0xFF, any fill bytes 0xFF, then 0xDA. Inside a scan's
// data a 0xFF is followed by a stuffed zero or by the marker that ends the scan, so no scan a
// decoder reads goes uncounted; a segment's payload (an Exif thumbnail) can only add to the count.
std::size_t jpeg_scans(std::string_view bytes) {
    std::size_t scans = 0;
    for (std::size_t at = bytes.find('\xFF'); at != std::string_view::npos; at = bytes.find('\xFF', at)) {
        while (at < bytes.size() && bytes[at] == '\xFF') ++at;
        if (at < bytes.size() && bytes[at] == '\xDA') ++scans;
    }
    return scans;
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

std::optional<WholeBitmap> whole_bitmap(std::string_view bytes) {
    if (std::size_t metadata = 0; whole_png(bytes, metadata))
        return WholeBitmap{.format = BitmapFormat::png, .png_metadata_bytes = metadata};
    if (std::size_t metadata = 0; whole_ico(bytes, metadata))
        return WholeBitmap{.format = BitmapFormat::ico, .png_metadata_bytes = metadata};
    if (framed(bytes, "\xFF\xD8\xFF"sv, "\xFF\xD9"sv) && jpeg_scans(bytes) <= max_jpeg_scans)
        return WholeBitmap{.format = BitmapFormat::jpeg};
    if (framed(bytes, "GIF87a"sv, ";"sv) || framed(bytes, "GIF89a"sv, ";"sv))
        return WholeBitmap{.format = BitmapFormat::gif};
    return std::nullopt;
}

std::optional<BitmapFormat> bitmap_format(std::string_view bytes) {
    const std::optional<WholeBitmap> bitmap = whole_bitmap(bytes);
    if (!bitmap) return std::nullopt;
    return bitmap->format;
}

}  // namespace ombrivale::runtime::icons
