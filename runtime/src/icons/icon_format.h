#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "icons/png_encoding.h"

// What an icon's bytes are, decided from the bytes alone: the content type the service names is
// never consulted, so a document cannot reach a decoder by calling itself a bitmap. The normaliser
// and the desktop's decoding both follow these rules.
namespace ombrivale::runtime::icons {

// The bitmap formats the desktop decodes, each with its own reader and nothing else.
enum class BitmapFormat { png, jpeg, gif, ico };

// The most bytes the PNGs of one icon may hold in the ancillary chunks libpng keeps (text, a colour
// profile, suggested palettes, Exif data), a compressed one counted as it inflates. libpng inflates
// each text chunk up to 8 MB before the reader sees it, and Qt keeps every text twice over: 60 zTXt
// chunks of 7.5 KB each took the desktop to 2.3 GB. An icon's own are a colour profile of a few KB
// and a few notes, Photoshop's XMP packet with its editing history a few tens of KB; what this
// allows costs its readers about a megabyte.
inline constexpr std::size_t max_png_metadata_bytes = 256 * 1024;

// The most scans a JPEG may have. A decoder walks every block of the picture again for each scan,
// however little the scan holds: 60,000 scans of a few bytes each kept Qt's reader busy 25 s, and
// 40,000 kept the renderer's image loader four minutes. The progressions encoders write have 10
// scans for colour and 18 for CMYK, and an Exif thumbnail may bring its own.
inline constexpr std::size_t max_jpeg_scans = 32;

// A whole bitmap (see `whole_bitmap`) and what its readers keep of it besides its pixels.
struct WholeBitmap {
    BitmapFormat format;
    // The bytes of the ancillary chunks its PNGs hold, as `max_png_metadata_bytes` counts them.
    std::size_t png_metadata_bytes = 0;
    bool operator==(const WholeBitmap&) const = default;
};

// `bytes` as a whole bitmap of one of the formats: its signature, and what the format's reader acts
// on before it checks. Every chunk of a PNG must lie within the bytes, up to its end chunk: libpng
// allocates whatever length a chunk claims before it finds the bytes missing (a 256-byte file took
// 1.5 GB); a compressed chunk it keeps must inflate whole, and those it keeps must stay within
// `max_png_metadata_bytes` together. Every image of an ICO must lie within the bytes, and one that
// is a PNG must be whole as a PNG, all of them within the one budget. A JPEG and a GIF must end with
// their end marker: their readers draw whatever they have of a file cut short; a JPEG has at most
// `max_jpeg_scans` scans. None for anything else: SVG, gzip, a bitmap cut short or past its limits,
// a format not on the list (BMP among them: its reader leaves the rows a short file lacks as
// whatever memory held before).
std::optional<WholeBitmap> whole_bitmap(std::string_view bytes);

// The format of `bytes` when they hold a whole bitmap (see `whole_bitmap`).
std::optional<BitmapFormat> bitmap_format(std::string_view bytes);

// The images of an ICO, each the bytes its directory entry names: after the header (reserved, type
// 1, the number of images), a 16-byte entry per image that ends with the image's size and offset.
// None when it holds no image, or when the directory or an image runs past the end of the bytes.
std::optional<std::vector<std::string_view>> ico_images(std::string_view bytes);

// The longest side of a bitmap the desktop decodes, in pixels: far more than an icon drawn at a few
// dozen points needs, and with 16 bits per channel still only 32 MiB decoded.
inline constexpr int max_bitmap_side = 2048;

}  // namespace ombrivale::runtime::icons
