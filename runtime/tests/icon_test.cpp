// The icon normaliser: what the bytes say an icon is, what passes untouched, how an SVG lands on the
// 128 x 128 canvas, gzip documents and their ceiling, sizes that cannot be drawn, and documents that
// try to read files.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_fixtures.h"
#include "encoding/base64.h"
#include "icons/icon_format.h"
#include "icons/icon_geometry.h"
#include "icons/inflate.h"
#include "icons/rasterize_icon.h"
#include "icons/svg_text.h"
#include "support/gzip.h"
#include "support/hostile_icons.h"
#include "support/temp_env.h"

namespace ombrivale::runtime::icons {

// How a failing case shows the bitmap it met.
void PrintTo(const WholeBitmap& bitmap, std::ostream* out) {
    *out << "format " << static_cast<int>(bitmap.format) << ", PNG metadata " << bitmap.png_metadata_bytes;
}

namespace {

using namespace fixtures;
namespace hostile = testing::hostile_icons;
using testing::gzip;
using testing::TempDir;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// The decoded PNG, as cairo reads it back.
class Picture {
public:
    explicit Picture(const std::string& png) {
        struct Reader {
            std::string_view rest;
            static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
                auto* reader = static_cast<Reader*>(closure);
                if (reader->rest.size() < length) return CAIRO_STATUS_READ_ERROR;
                reader->rest.copy(reinterpret_cast<char*>(data), length);
                reader->rest.remove_prefix(length);
                return CAIRO_STATUS_SUCCESS;
            }
        } reader{png};
        surface_.reset(cairo_image_surface_create_from_png_stream(Reader::read, &reader));
    }
    bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    // Premultiplied ARGB, as cairo keeps it.
    std::uint32_t pixel(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_.get()) + y * cairo_image_surface_get_stride(surface_.get());
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // The rows whose every pixel is fully opaque, as [first, last]; none when there are none.
    std::optional<std::pair<int, int>> opaque_rows() const {
        std::optional<std::pair<int, int>> rows;
        for (int y = 0; y < height(); ++y) {
            bool opaque = true;
            for (int x = 0; x < width(); ++x) opaque = opaque && alpha(x, y) == 255;
            if (opaque) rows = std::pair(rows ? rows->first : y, y);
        }
        return rows;
    }
    bool transparent() const {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (alpha(x, y) != 0) return false;
        return true;
    }

private:
    Surface surface_;
};

// An SVG root with the given attributes, filled edge to edge with opaque red.
std::string filled(std::string_view attributes) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + std::string(attributes) +
           R"(><rect width="100%" height="100%" fill="#f00"/></svg>)";
}

std::optional<api::Icon> svg_icon(std::string bytes) { return rasterize_icon({std::move(bytes), "image/svg+xml"}); }

// Whatever type the service names, the bytes decide: a bitmap passes to the desktop as it came, and
// anything else is drawn as an SVG document or dropped.
TEST(RasterizeIcon, DecidesFromTheBytesNeverFromTheType) {
    const std::string svg = filled(R"(width="16" height="16")");
    const auto drawn = svg_icon(svg);
    ASSERT_TRUE(drawn);
    // Whether a bitmap decodes is for the desktop's reader to find out.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 scan data \xFF\xD9";
    struct Case {
        const char* name;
        api::Icon icon;
        std::optional<api::Icon> expected;
    };
    const Case cases[] = {
        {"a PNG named PNG", {png, "image/png"}, api::Icon{png, "image/png"}},
        {"a PNG named SVG", {png, "image/svg+xml"}, api::Icon{png, "image/svg+xml"}},
        {"a JPEG named nothing", {jpeg, "application/octet-stream"}, api::Icon{jpeg, "application/octet-stream"}},
        {"an SVG named PNG", {svg, "image/png"}, drawn},
        {"an SVG named JPEG", {svg, "image/jpeg"}, drawn},
        {"an SVG named nothing", {svg, "application/octet-stream"}, drawn},
        {"an SVG named in capitals", {svg, "IMAGE/SVG+XML"}, drawn},
        {"a gzip SVG named PNG", {gzip(svg), "image/png"}, drawn},
        {"a JPEG cut short", {jpeg.substr(0, 12), "image/jpeg"}, std::nullopt},
        {"a PNG with a chunk claiming 1.5 GB",
         {png_start + ihdr + chunk_claiming("tEXt", 0x6000'0025, 4) + iend, "image/png"},
         std::nullopt},
        // 451 KB the desktop took 56 s and 2.4 GB to decode, and 1 MB it took 25 s.
        {"a PNG of 16 x 16 with 60 text chunks of 7.9 MB each",
         {hostile::red_png_with(hostile::compressed_text_chunks(60, 7'900'000)), "image/png"},
         std::nullopt},
        {"a JPEG of 60,000 scans", {hostile::progressive_jpeg(2048, 60'000), "image/jpeg"}, std::nullopt},
        {"neither", {"broken bytes", "image/jpeg"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rasterize_icon(c.icon), c.expected);
    }
}

TEST(RasterizeIcon, ScalesTheLongerSideToTheCanvasAndCentresTheOther) {
    struct Case {
        const char* name;
        std::string svg;
        std::pair<int, int> opaque_rows;
    };
    const Case cases[] = {
        {"256 x 64: drawn 128 x 32, 48 pixels from the top", filled(R"(width="256" height="64")"), {48, 79}},
        {"16 x 16: scaled up eight times", filled(R"(width="16" height="16")"), {0, 127}},
        {"in physical units", filled(R"(width="2in" height="1in")"), {32, 95}},
        {"a viewBox alone", filled(R"(viewBox="0 0 200 100")"), {32, 95}},
        {"percentages fall back to the viewBox",
         filled(R"(width="100%" height="100%" viewBox="0 0 200 100")"),
         {32, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto icon = svg_icon(c.svg);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->content_type, "image/png");
        // An 8-bit RGBA PNG: bit depth and colour type of the header chunk.
        ASSERT_GT(icon->bytes.size(), 26U);
        EXPECT_EQ(icon->bytes[24], 8);
        EXPECT_EQ(icon->bytes[25], 6);
        const Picture picture(icon->bytes);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture.width(), 128);
        EXPECT_EQ(picture.height(), 128);
        EXPECT_EQ(picture.opaque_rows(), c.opaque_rows);
        EXPECT_EQ(picture.pixel(64, c.opaque_rows.first), 0xFFFF0000U);
        if (c.opaque_rows.first > 0) {
            EXPECT_EQ(picture.alpha(64, c.opaque_rows.first - 1), 0);
        }
        if (c.opaque_rows.second < 127) {
            EXPECT_EQ(picture.alpha(64, c.opaque_rows.second + 1), 0);
        }
    }
}

TEST(RasterizeIcon, AGzipDocumentGivesTheSamePicture) {
    const std::string svg = filled(R"(width="256" height="64")");
    const auto plain = svg_icon(svg);
    ASSERT_TRUE(plain);
    EXPECT_EQ(svg_icon(gzip(svg)), plain);
}

TEST(RasterizeIcon, GivesNoIconForWhatCannotBeDrawn) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + filled(R"(width="16" height="16")") + "<!-- caf\xe9 -->";
    const Case cases[] = {
        {"not an SVG document", "hello"},
        {"empty", ""},
        {"not UTF-8", latin1},
        {"gzip of a text that is not UTF-8", gzip(latin1)},
        {"damaged gzip", gzip(filled(R"(width="16" height="16")")).substr(0, 40)},
        {"gzip inside gzip", gzip(gzip(filled(R"(width="16" height="16")")))},
        {"no size and no viewBox", filled("")},
        {"percentages without a viewBox", filled(R"(width="100%" height="50%")")},
        {"a zero width", filled(R"(width="0" height="16")")},
        {"a zero height", filled(R"(width="16" height="0" viewBox="0 0 16 16")")},
        {"a zero viewBox", filled(R"(viewBox="0 0 0 0")")},
        {"a negative width", filled(R"(width="-16" height="16")")},
        {"a size too large for a number", filled(R"(width="1e39" height="16")")},
        {"a size too small to scale", filled(R"(width="1e-46" height="1e-46")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svg_icon(c.bytes), std::nullopt);
    }
}

TEST(RasterizeIcon, ADocumentIsAMebibyteAtMostPlainOrInflatedWhateverItsType) {
    const std::string svg = filled(R"(width="16" height="16")");
    const auto padded = [&](std::size_t size) {
        std::string text = svg;
        return text.insert(text.rfind("</svg>"), size - svg.size(), ' ');
    };
    const std::string at_limit = padded(max_document_bytes);
    const std::string beyond = padded(max_document_bytes + 1);
    for (const char* type : {"image/svg+xml", "image/png"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(rasterize_icon({at_limit, type}));
        EXPECT_TRUE(rasterize_icon({gzip(at_limit), type}));
        EXPECT_EQ(rasterize_icon({beyond, type}), std::nullopt);
        EXPECT_EQ(rasterize_icon({gzip(beyond), type}), std::nullopt);
    }
}

TEST(RasterizeIcon, ADocumentCannotReadLocalFiles) {
    TempDir dir;
    const auto png = dir.path() / "red.png";
    {
        const Surface red(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
        cairo_t* context = cairo_create(red.get());
        cairo_set_source_rgb(context, 1, 0, 0);
        cairo_paint(context);
        cairo_destroy(context);
        ASSERT_EQ(cairo_surface_write_to_png(red.get(), png.c_str()), CAIRO_STATUS_SUCCESS);
    }
    const auto image_of = [](std::string_view href) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" )"
               R"(height="16"><image width="16" height="16" )" +
               std::string(href) + "/></svg>";
    };
    // The same picture as a data: URL draws, so what the others draw is the renderer's refusal.
    const std::string red_png = testing::read_file(png);
    const auto inline_icon = svg_icon(image_of(
        R"(href="data:image/png;base64,)" +
        encoding::encode_base64({reinterpret_cast<const unsigned char*>(red_png.data()), red_png.size()}) + "\""));
    ASSERT_TRUE(inline_icon);
    EXPECT_EQ(Picture(inline_icon->bytes).pixel(64, 64), 0xFFFF0000U);

    const std::string references[] = {
        "href=\"file://" + png.string() + "\"",
        "xlink:href=\"file://" + png.string() + "\"",
        "href=\"" + png.string() + "\"",
        "href=\"red.png\"",
    };
    for (const std::string& reference : references) {
        SCOPED_TRACE(reference);
        const auto icon = svg_icon(image_of(reference));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(Picture(icon->bytes).transparent());
    }
}

TEST(IconFormat, KnowsAWholeBitmapByItsSignatureAndItsFrame) {
    const std::string bmp_image = std::string("BM\x36\0\0\0", 6);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<BitmapFormat> format;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"a PNG", png, BitmapFormat::png},
        {"a PNG without its pixels", png_start + ihdr + iend, BitmapFormat::png},
        {"a PNG with bytes after its end chunk", png + "trailing", BitmapFormat::png},
        {"a PNG signature alone", png_start, std::nullopt},
        {"a PNG signature cut short", png_start.substr(0, 7), std::nullopt},
        {"a PNG without its end chunk", png_start + ihdr, std::nullopt},
        {"a PNG whose end chunk is cut short", png.substr(0, png.size() - 1), std::nullopt},
        {"an end chunk that holds what it claims", png_start + ihdr + chunk_claiming("IEND", 4, 4), BitmapFormat::png},
        {"an end chunk one byte longer than the bytes", png_start + ihdr + chunk_claiming("IEND", 5, 4), std::nullopt},
        {"a chunk claiming 1.5 GB", png_start + ihdr + chunk_claiming("tEXt", 0x6000'0025, 4) + iend, std::nullopt},
        {"a chunk claiming the largest length", png_start + ihdr + chunk_claiming("tEXt", 0xFFFF'FFFF, 4) + iend,
         std::nullopt},
        {"an ICO of a BMP", ico({bmp_image}), BitmapFormat::ico},
        {"an ICO of a PNG", ico({png}), BitmapFormat::ico},
        {"an ICO of two images", ico({bmp_image, png}), BitmapFormat::ico},
        {"an ICO whose PNG is not whole", ico({png.substr(0, png.size() - 1), "padding"}), std::nullopt},
        {"an ICO whose image ends at the end", ico_header(1) + ico_entry(4, 22) + "data", BitmapFormat::ico},
        {"an ICO whose image runs one byte past the end", ico_header(1) + ico_entry(5, 22) + "data", std::nullopt},
        {"an ICO whose image starts past the end", ico_header(1) + ico_entry(0, 27) + "data", std::nullopt},
        {"an ICO whose image claims the largest size", ico_header(1) + ico_entry(0xFFFF'FFFF, 22) + "data",
         std::nullopt},
        {"an ICO of no image", ico_header(0), std::nullopt},
        {"an ICO directory cut short", ico_header(2) + ico_entry(4, 38) + "data", std::nullopt},
        {"a cursor", std::string("\0\0\2\0", 4) + ico({bmp_image}).substr(4), std::nullopt},
        {"a JPEG", "\xFF\xD8\xFF\xE0 scan \xFF\xD9", BitmapFormat::jpeg},
        {"a JPEG without its end", "\xFF\xD8\xFF\xE0 scan", std::nullopt},
        {"a JPEG with bytes after its end", std::string("\xFF\xD8\xFF\xE0 scan \xFF\xD9") + '\0', std::nullopt},
        {"a JPEG start and end overlapping", "\xFF\xD8\xFF\xD9", std::nullopt},
        {"a GIF 89a", "GIF89a screen;", BitmapFormat::gif},
        {"a GIF 87a", "GIF87a screen;", BitmapFormat::gif},
        {"a GIF without its trailer", "GIF89a screen", std::nullopt},
        {"a GIF signature alone", "GIF89a", std::nullopt},
        {"a BMP", bmp_image, std::nullopt},
        {"an SVG document", filled(R"(width="16" height="16")"), std::nullopt},
        {"a gzip document", gzip(filled(R"(width="16" height="16")")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitmap_format(c.bytes), c.format);
    }
}

// What libpng keeps of a PNG's ancillary chunks, as it keeps it, within one budget for all the PNGs
// of an icon; and a JPEG's scans, wherever a marker starts one.
TEST(IconFormat, CountsWhatTheReadersKeepAndTheScansTheyRead) {
    const auto png_with = [](const std::string& chunks) {
        return png_start + ihdr + chunks + chunk("IDAT", "x") + iend;
    };
    const auto text_of = [](std::size_t size) {
        return chunk("tEXt", std::string("k\0", 2) + std::string(size - 2, 'x'));
    };
    const std::string notes = hostile::zlib_stream(std::string(1000, 'n'));
    const std::string profile = hostile::zlib_stream(std::string(3000, 'p'));
    constexpr std::size_t budget = max_png_metadata_bytes;
    const auto png = [](std::size_t metadata) {
        return WholeBitmap{.format = BitmapFormat::png, .png_metadata_bytes = metadata};
    };
    const auto scans = [](std::size_t count) { return "\xFF\xD8\xFF" + repeated("\xFF\xFF\xDA", count) + "\xFF\xD9"; };
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<WholeBitmap> bitmap;
    };
    const Case cases[] = {
        {"text", png_with(chunk("tEXt", std::string("key\0value", 9))), png(9)},
        {"compressed text, as it inflates", png_with(chunk("zTXt", std::string("key\0\0", 5) + notes)),
         png(5 + notes.size() + 1000)},
        {"international text, compressed", png_with(chunk("iTXt", std::string("key\0\1\0en\0\0", 10) + notes)),
         png(10 + notes.size() + 1000)},
        {"international text, plain", png_with(chunk("iTXt", std::string("key\0\0\0en\0\0n", 11))), png(11)},
        {"a colour profile", png_with(chunk("iCCP", std::string("icc\0\0", 5) + profile)),
         png(5 + profile.size() + 3000)},
        {"a gamma and a private chunk of a mebibyte",
         png_with(chunk("gAMA", "1234") + chunk("prVW", std::string(1 << 20, 'v'))), png(4)},
        {"metadata to the budget", png_with(text_of(budget / 2) + text_of(budget / 2)), png(budget)},
        {"one byte past it", png_with(text_of(budget / 2) + text_of(budget / 2 + 1)), std::nullopt},
        {"compressed text past it once inflated",
         png_with(chunk("zTXt", std::string("k\0\0", 3) + hostile::zlib_stream(std::string(budget, 'z')))),
         std::nullopt},
        {"compressed text that does not inflate", png_with(chunk("zTXt", std::string("k\0\0broken", 9))), std::nullopt},
        {"the PNGs of an ICO to the budget together",
         ico({png_with(text_of(budget / 2)), png_with(text_of(budget / 2))}),
         WholeBitmap{.format = BitmapFormat::ico, .png_metadata_bytes = budget}},
        {"past it together", ico({png_with(text_of(budget / 2)), png_with(text_of(budget / 2 + 1))}), std::nullopt},
        {"a JPEG of the most scans", scans(max_jpeg_scans), WholeBitmap{.format = BitmapFormat::jpeg}},
        {"a JPEG of one scan more", scans(max_jpeg_scans + 1), std::nullopt},
        {"a progressive JPEG of one scan more", hostile::progressive_jpeg(16, max_jpeg_scans), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whole_bitmap(c.bytes), c.bitmap);
    }
}

TEST(SvgText, InflatesGzipUpToItsLimitAndRequiresUtf8) {
    const std::string text = "<svg/>";
    EXPECT_EQ(inflate(gzip(text), Wrapper::gzip, text.size()), text);
    EXPECT_EQ(inflate(gzip(text), Wrapper::gzip, text.size() - 1), std::nullopt);
    EXPECT_EQ(inflate(gzip(text) + "trailing bytes", Wrapper::gzip, text.size()), text);
    EXPECT_EQ(inflate(gzip(text).substr(0, gzip(text).size() - 4), Wrapper::gzip, text.size()), std::nullopt);
    EXPECT_EQ(inflate("\x1f\x8b not deflate", Wrapper::gzip, 100), std::nullopt);
    EXPECT_EQ(inflate("", Wrapper::gzip, 100), std::nullopt);

    EXPECT_EQ(svg_text(text), text);
    EXPECT_EQ(svg_text(gzip("caf\xc3\xa9")), "caf\xc3\xa9");
    EXPECT_EQ(svg_text("caf\xe9"), std::nullopt);
}

TEST(IconGeometry, PlacesTheDocumentOrRefusesASizeThatCannotBeScaled) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Size size;
        std::optional<Placement> placed;
    };
    const Case cases[] = {
        {"wide", {256, 64}, Placement{0.5F, 0, 48}},
        {"tall", {64, 256}, Placement{0.5F, 48, 0}},
        {"small", {16, 16}, Placement{8, 0, 0}},
        {"zero", {0, 16}, std::nullopt},
        {"negative", {16, -1}, std::nullopt},
        {"not a number", {std::nan(""), 16}, std::nullopt},
        {"infinite", {inf, 16}, std::nullopt},
        {"beyond a 32-bit float", {1e39, 16}, std::nullopt},
        {"so small the scale is infinite", {1e-46, 1e-46}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placement(c.size), c.placed);
    }

    const Size pixels{20, 30};
    const Size box{200, 100};
    EXPECT_EQ(document_size({pixels, box}), pixels);
    EXPECT_EQ(document_size({std::nullopt, box}), box);
    EXPECT_EQ(document_size({}), std::nullopt);
}

}  // namespace
}  // namespace ombrivale::runtime::icons
