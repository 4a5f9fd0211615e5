#pragma once

#include <optional>
#include <string_view>
#include <vector>

// What an icon's bytes are, decided from the bytes alone: the content type the service names is
// never consulted, so a document cannot reach a decoder by calling itself a bitmap. The normaliser
// and the desktop's decoding both follow these rules.
namespace ombrivale::runtime::icons {

// The first bytes of every PNG file.
inline constexpr std::string_view png_signature{"\x89PNG\r\n\x1a\n", 8};

// The bitmap formats the desktop decodes, each with its own reader and nothing else.
enum class BitmapFormat { png, jpeg, gif, ico };

// The bitmap format of `bytes`, when they hold a whole bitmap of one: its signature, and what the
// format's reader acts on before it checks. Every chunk of a PNG must lie within the bytes, up to
// its end chunk: libpng allocates whatever length a chunk claims before it finds the bytes missing
// (a 256-byte file took 1.5 GB). Every image of an ICO must lie within the bytes, and one that is a
// PNG must be whole as a PNG. A JPEG and a GIF must end with their end marker: their readers draw
// whatever they have of a file cut short. None for anything else: SVG, gzip, a bitmap cut short, a
// format not on the list (BMP among them: its reader leaves the rows a short file lacks as whatever
// memory held before).
std::optional<BitmapFormat> bitmap_format(std::string_view bytes);

// The images of an ICO, each the bytes its directory entry names: after the header (reserved, type
// 1, the number of images), a 16-byte entry per image that ends with the image's size and offset.
// None when it holds no image, or when the directory or an image runs past the end of the bytes.
std::optional<std::vector<std::string_view>> ico_images(std::string_view bytes);

// The longest side of a bitmap the desktop decodes, in pixels: far more than an icon drawn at a few
// dozen points needs, and with 16 bits per channel still only 32 MiB decoded.
inline constexpr int max_bitmap_side = 2048;

}  // namespace ombrivale::runtime::icons
