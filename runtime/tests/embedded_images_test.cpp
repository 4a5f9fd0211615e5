// Bitmaps an SVG icon embeds as data: URLs: the sizes their headers claim.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_fixtures.h"
#include "icons/bitmap_sizes.h"

namespace ombrivale::runtime::icons {
namespace {

using namespace fixtures;
using Sizes = std::optional<std::vector<PixelSize>>;

// pixel_sizes applies no limit: sizes past 2048 or of zero come back as claimed. Only a broken
// structure gives nullopt, such as a cut header, a first chunk other than IHDR, or bytes between
// JPEG segments.
TEST(BitmapSizes, ReadsEveryHeaderADecoderAllocatesBy) {
    const std::string frame = jpeg_frame(16, 16);
    // A GIF block placed before a frame. The animation case shows it is skipped and doesn't end
    // the frame list.
    const std::string graphic_control = std::string("!\xF9\x04\0\0\0\0\0", 8);
    // A frame of 4 x 3 that carries a local colour table. Its expected {4, 3} proves the reader
    // steps over that table to the next block.
    const std::string local_table_image = "," + number(0, 4, false) + number(4, 2, false) + number(3, 2, false) +
                                          "\x80" + std::string(6, '\0') + std::string("\x02\x02\x44\x01\0", 5);
    struct Case {
        const char* name;
        BitmapFormat format;
        std::string bytes;
        Sizes sizes;
    };
    // GIF results list the logical screen before each image. ICO bitmap heights are halved, and a
    // negative height counts by its size. Every frame or ICO image is listed, not only the first.
    const Case cases[] = {
        {"a PNG of 2048 x 2048", BitmapFormat::png, png_of(2048, 2048), Sizes{{{2048, 2048}}}},
        {"a PNG of 2049 x 1", BitmapFormat::png, png_of(2049, 1), Sizes{{{2049, 1}}}},
        {"a PNG of zero width", BitmapFormat::png, png_of(0, 16), Sizes{{{0, 16}}}},
        {"a PNG header cut short", BitmapFormat::png, png_of(16, 16).substr(0, 23), std::nullopt},
        {"a PNG that starts with another chunk", BitmapFormat::png,
         png_start + chunk("tEXt", "a") + png_of(1, 1).substr(8), std::nullopt},
        {"a PNG header of another length", BitmapFormat::png, png_start + chunk("IHDR", std::string(12, '\1')) + iend,
         std::nullopt},

        {"a JPEG of 2048 x 2048", BitmapFormat::jpeg, jpeg(jpeg_app0 + jpeg_frame(2048, 2048)), Sizes{{{2048, 2048}}}},
        {"a progressive JPEG of 2049 x 7", BitmapFormat::jpeg, jpeg(jpeg_frame(2049, 7, 0xC2)), Sizes{{{2049, 7}}}},
        {"a JPEG of zero height", BitmapFormat::jpeg, jpeg(jpeg_frame(16, 0)), Sizes{{{16, 0}}}},
        {"two frame headers", BitmapFormat::jpeg, jpeg(frame + jpeg_frame(32, 8, 0xC1)), Sizes{{{16, 16}, {32, 8}}}},
        {"Huffman tables, fill bytes and a restart marker", BitmapFormat::jpeg,
         jpeg(jpeg_segment(0xC4, "tables") + "\xFF\xFF\xD0" + frame), Sizes{{{16, 16}}}},
        {"no frame header before the scan", BitmapFormat::jpeg, jpeg(jpeg_app0), std::nullopt},
        {"a frame header cut short", BitmapFormat::jpeg, jpeg(jpeg_segment(0xC0, std::string("\x08\0\x10\0", 4))),
         std::nullopt},
        {"a segment running past the end", BitmapFormat::jpeg, "\xFF\xD8" + frame.substr(0, 8), std::nullopt},
        {"a segment length under two", BitmapFormat::jpeg, jpeg(std::string("\xFF\xE0\0\1", 4) + frame), std::nullopt},
        {"bytes between segments", BitmapFormat::jpeg, jpeg("junk" + frame), std::nullopt},

        {"a GIF of 2048 x 2048", BitmapFormat::gif, gif(2048, 2048, gif_image(2048, 2048)),
         Sizes{{{2048, 2048}, {2048, 2048}}}},
        {"a GIF image of 2049 on a small screen", BitmapFormat::gif, gif(16, 16, gif_image(2049, 1)),
         Sizes{{{16, 16}, {2049, 1}}}},
        {"every frame of an animation", BitmapFormat::gif,
         gif(16, 16, graphic_control + gif_image(16, 16) + graphic_control + local_table_image),
         Sizes{{{16, 16}, {16, 16}, {4, 3}}}},
        {"a GIF of zero screen", BitmapFormat::gif, gif(0, 0, gif_image(1, 1)), Sizes{{{0, 0}, {1, 1}}}},
        {"an image descriptor cut short", BitmapFormat::gif, gif(16, 16, gif_image(8, 8).substr(0, 7)), std::nullopt},
        {"a GIF without its trailer", BitmapFormat::gif, gif(16, 16, gif_image(8, 8)).substr(0, 30), std::nullopt},
        {"a block of no known kind", BitmapFormat::gif, gif(16, 16, "x"), std::nullopt},
        {"a colour table running past the end", BitmapFormat::gif,
         "GIF89a" + number(16, 2, false) + number(16, 2, false) + std::string("\x87\0\0", 3) + std::string(8, '\0') +
             ";",
         std::nullopt},

        {"an ICO bitmap of 2048 x 2048", BitmapFormat::ico, ico({ico_bitmap(2048, 4096)}), Sizes{{{2048, 2048}}}},
        {"an ICO bitmap drawn top down", BitmapFormat::ico, ico({ico_bitmap(16, static_cast<std::uint32_t>(-32))}),
         Sizes{{{16, 16}}}},
        {"an ICO of zero size", BitmapFormat::ico, ico({ico_bitmap(0, 0)}), Sizes{{{0, 0}}}},
        {"the most negative width", BitmapFormat::ico, ico({ico_bitmap(0x8000'0000, 2)}), Sizes{{{0x8000'0000, 1}}}},
        {"an ICO PNG of 2049 x 2049", BitmapFormat::ico, ico({png_of(2049, 2049)}), Sizes{{{2049, 2049}}}},
        {"every ICO image", BitmapFormat::ico, ico({ico_bitmap(16, 32), png_of(32, 32)}), Sizes{{{16, 16}, {32, 32}}}},
        {"an ICO bitmap header cut short", BitmapFormat::ico, ico({ico_bitmap(16, 32).substr(0, 39)}), std::nullopt},
        {"an ICO PNG header cut short", BitmapFormat::ico, ico({png_of(16, 16).substr(0, 23)}), std::nullopt},
        {"an ICO image past the end", BitmapFormat::ico, ico_header(1) + ico_entry(47, 22) + ico_bitmap(1, 2),
         std::nullopt},
        {"an ICO of no image", BitmapFormat::ico, ico_header(0), std::nullopt},
    };
    // The case name is traced so a failing comparison names the header it met.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole optional list, so a missing, extra or reordered size fails as surely
        // as a wrong one.
        EXPECT_EQ(pixel_sizes(c.format, c.bytes), c.sizes);
    }
}

}  // namespace
}  // namespace ombrivale::runtime::icons
