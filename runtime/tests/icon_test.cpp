// The icon decoders, in-process: what the bytes say an icon is, how each format lands on the
// 128 x 128 canvas, gzip documents and their ceiling, sizes that cannot be drawn, documents that try
// to read files; and the PNG the runtime writes of a picture.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_fixtures.h"
#include "encoding/base64.h"
#include "icons/draw_icon.h"
#include "icons/icon_format.h"
#include "icons/icon_geometry.h"
#include "icons/inflate.h"
#include "icons/png_encoding.h"
#include "icons/svg_text.h"
#include "support/gzip.h"
#include "support/hostile_icons.h"
#include "support/temp_env.h"

namespace ombrivale::runtime::icons {

// How a failing case shows the bitmap it met.
void PrintTo(const WholeBitmap& bitmap, std::ostream* out) {
    *out << "format " << static_cast<int>(bitmap.format) << ", PNG metadata " << bitmap.png_metadata_bytes;
}

// And a picture, by its size alone.
void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.width << " x " << picture.height; }

namespace {

using namespace fixtures;
namespace hostile = testing::hostile_icons;
using testing::gzip;
using testing::TempDir;

// Lets a Surface release its cairo surface through cairo_surface_destroy when it leaves scope,
// including when an ASSERT returns early from a test.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// Channels are kept as int so a difference can go negative before std::abs; near passes only when
// every channel, alpha included, is within the tolerance, so with tolerance 8 a decoded JPEG pixel
// of rgba(250, 3, 2, 255) still counts as opaque_red.
struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    bool near(Colour other, int tolerance) const {
        return std::abs(red - other.red) <= tolerance && std::abs(green - other.green) <= tolerance &&
               std::abs(blue - other.blue) <= tolerance && std::abs(alpha - other.alpha) <= tolerance;
    }
};

// Lets a failing EXPECT stream a Colour, as in `<< centre`, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, Colour colour) {
    return out << "rgba(" << colour.red << ", " << colour.green << ", " << colour.blue << ", " << colour.alpha << ")";
}

// What the decoders drew, pixel by pixel.
class Drawn {
public:
    // Holds only a reference, so a Drawn must not outlive its Picture; the tests build it from a
    // live optional or use it as a temporary.
    explicit Drawn(const Picture& picture) : picture_(picture) {}
    Colour colour(int x, int y) const {
        // Pixels are row-major with four bytes each and no padding, so (64, 64) on a 128-wide
        // picture starts at byte (64 * 128 + 64) * 4 = 33,024; nothing checks x and y against the
        // picture.
        const auto at = (static_cast<std::size_t>(y) * picture_.width + static_cast<std::size_t>(x)) * 4;
        // The cast through unsigned char makes bytes above 127 read as 128 to 255 rather than as
        // negative chars.
        const auto channel = [&](std::size_t offset) { return static_cast<unsigned char>(picture_.rgba[at + offset]); };
        return {channel(0), channel(1), channel(2), channel(3)};
    }
    int alpha(int x, int y) const { return colour(x, y).alpha; }
    // The rows whose every pixel is fully opaque, as [first, last]; none when there are none.
    std::optional<std::pair<int, int>> opaque_rows() const {
        // Stays empty until the first fully opaque row; the pair then keeps that first row and
        // moves its second to each later opaque row, so rows in between are not checked, which is
        // why the test also probes the rows just outside.
        std::optional<std::pair<int, int>> rows;
        // Scans icon_side by icon_side pixels, so it reads a picture as the full square canvas.
        for (int y = 0; y < icon_side; ++y) {
            bool opaque = true;
            for (int x = 0; x < icon_side; ++x) opaque = opaque && alpha(x, y) == 255;
            if (opaque) rows = std::pair(rows ? rows->first : y, y);
        }
        return rows;
    }
    // True only when every pixel of the canvas has alpha zero; a refused file reference must leave
    // the canvas like this.
    bool transparent() const {
        for (int y = 0; y < icon_side; ++y)
            for (int x = 0; x < icon_side; ++x)
                if (alpha(x, y) != 0) return false;
        return true;
    }

private:
    const Picture& picture_;
};

constexpr Colour opaque_red{255, 0, 0, 255};

// An SVG root with the given attributes, filled edge to edge with opaque red.
std::string filled(std::string_view attributes) {
    // The rect covers 100% of the viewport, so the opaque rows show exactly where the decoder
    // placed the document on the canvas.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + std::string(attributes) +
           R"(><rect width="100%" height="100%" fill="#f00"/></svg>)";
}

// Stream callback for cairo's PNG writer: closure is the std::string being filled, and each piece
// cairo hands over is appended in order.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A red picture of `width` x `height` as cairo writes it: an 8-bit RGBA PNG.
std::string red_png(int width, int height) {
    // ARGB32 gives the PNG an alpha channel; painting with source rgb(1, 0, 0) fills every pixel
    // opaque red.
    const Surface red(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* context = cairo_create(red.get());
    cairo_set_source_rgb(context, 1, 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    std::string png;
    // cairo encodes the surface in pieces through append, so png holds the whole file once this
    // returns.
    cairo_surface_write_to_png_stream(red.get(), append, &png);
    return png;
}

// A red picture of 16 x 16 as gdk-pixbuf saves it in `type` ("jpeg", "ico").
std::string red_saved_as(const char* type) {
    // An 8-bit RGB pixbuf with alpha; gdk_pixbuf_fill takes the colour as 0xRRGGBBAA, so every
    // pixel becomes opaque red.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(pixbuf, 0xFF0000FF);
    gchar* buffer = nullptr;
    gsize size = 0;
    // EXPECT rather than ASSERT because the function returns a value; a format the build cannot
    // save is reported by name and the test goes on with whatever bytes came back.
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr)) << type;
    // The buffer belongs to GLib, so it is copied into a std::string before g_free and the
    // pixbuf's reference is dropped.
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// An opaque red PNG of 4 x 4 pixels at 16 bits per channel.
std::string red_png_16_bits() {
    // Each of the four rows is a zero filter byte followed by four pixels of eight bytes, two
    // bytes per channel.
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        rows += '\0';
        for (int x = 0; x < 4; ++x) rows += std::string("\xFF\xFF\0\0\0\0\xFF\xFF", 8);
    }
    // Width and height each as four big-endian bytes, then the remaining five header bytes that
    // set the 16-bit depth with an alpha channel and the compression, filter and interlace fields.
    const std::string header = hostile::big_endian(4, 4) + hostile::big_endian(4, 4) + std::string("\x10\x06\0\0\0", 5);
    return png_start + hostile::png_chunk("IHDR", header) + hostile::png_chunk("IDAT", hostile::zlib_stream(rows)) +
           hostile::png_chunk("IEND", "");
}

// One red pixel; neither cairo nor gdk-pixbuf writes a GIF.
const std::string red_gif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    35);

// Keeps the first three quarters, rounding down: 100 bytes give 75; enough for the signature yet
// never the end of the file.
std::string cut(const std::string& bytes) { return bytes.substr(0, bytes.size() * 3 / 4); }

// Each bitmap format is read by its own loader and drawn over the whole canvas, in its colours.
TEST(DrawIcon, DrawsEachBitmapFormatOverTheCanvasInItsColours) {
    // The two largest-picture cases scale one side to the limit and the other to a quarter of it.
    constexpr int side = max_bitmap_side;
    struct Case {
        const char* name;
        std::string bytes;
        Colour colour;
        int tolerance;
    };
    // Lossy JPEG gets a tolerance of 8; the progressive JPEG is expected to come out mid-grey
    // rather than red.
    const Case cases[] = {
        {"PNG", red_png(16, 16), opaque_red, 0},
        {"PNG, 16 bits per channel", red_png_16_bits(), opaque_red, 0},
        {"JPEG", red_saved_as("jpeg"), opaque_red, 8},
        {"progressive JPEG", hostile::progressive_jpeg(16, 9), Colour{128, 128, 128, 255}, 8},
        {"GIF", red_gif, opaque_red, 0},
        {"ICO", red_saved_as("ico"), opaque_red, 0},
        {"PNG with 200 KB of notes", hostile::red_png_with(hostile::compressed_text_chunks(2, 100'000)), opaque_red, 0},
        {"PNG as wide as allowed, drawn as wide as the canvas", red_png(side, side / 4), opaque_red, 0},
        {"PNG as high as allowed", red_png(side / 4, side), opaque_red, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Picture> picture = draw_icon(c.bytes);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, icon_side);
        ASSERT_EQ(picture->height, icon_side);
        // The centre pixel is inside the drawn area even for the 4:1 cases, whose band is centred
        // on the canvas.
        const Colour centre = Drawn(*picture).colour(icon_side / 2, icon_side / 2);
        EXPECT_TRUE(centre.near(c.colour, c.tolerance)) << centre;
    }
}

// A bitmap within its limits is drawn; anything else can only be a document.
TEST(DrawIcon, DrawsNoBitmapPastItsLimitsOrCutShort) {
    constexpr int side = max_bitmap_side;
    const std::string red = red_png(16, 16);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Every case here must give no picture at all, whether the format is unknown, the bytes are
    // cut short or a limit is passed.
    const Case cases[] = {
        // A few kilobytes of PNG that claim 25 million pixels.
        {"a PNG of 5,000 x 5,000", png_of(5'000, 5'000)},
        {"a PNG too wide", red_png(side + 1, 1)},
        {"a PNG too high", red_png(1, side + 1)},
        {"a PNG cut short", cut(red)},
        {"a PNG with a chunk claiming 1.5 GB", png_start + ihdr + chunk_claiming("tEXt", 0x6000'0025, 4) + iend},
        {"a JPEG cut short", cut(red_saved_as("jpeg"))},
        {"a GIF cut short", red_gif.substr(0, red_gif.size() - 1)},
        {"an ICO cut short", cut(red_saved_as("ico"))},
        {"an ICO of a PNG too wide", ico({red_png(side + 1, 1)})},
        {"a BMP", red_saved_as("bmp")},
        // Each of these decoded to a picture, the PNG in 56 s and 2.4 GB, the JPEG in 25 s.
        {"a PNG of 16 x 16 with 60 text chunks of 7.9 MB each",
         hostile::red_png_with(hostile::compressed_text_chunks(60, 7'900'000))},
        {"a JPEG of 60,000 scans", hostile::progressive_jpeg(2048, 60'000)},
        {"no image at all", "broken bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw_icon(c.bytes), std::nullopt);
    }
}

// Each SVG is filled red edge to edge, so the opaque band's rows give the drawn height and offset:
// 256 x 64 scales by 128 / 256 = 0.5 to 128 x 32, centred at (128 - 32) / 2 = 48, so rows 48 to
// 79; the 2:1 cases give 128 x 64 at rows 32 to 95.
TEST(DrawIcon, ScalesTheLongerSideToTheCanvasAndCentresTheOther) {
    struct Case {
        const char* name;
        std::string bytes;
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
        {"a bitmap of 64 x 16", red_png(64, 16), {48, 79}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Picture> picture = draw_icon(c.bytes);
        ASSERT_TRUE(picture);
        const Drawn drawn(*picture);
        EXPECT_EQ(drawn.opaque_rows(), c.opaque_rows);
        // Column 64 of the first band row must be exactly red, and the rows just above and below
        // the band must be fully transparent, checked only where the band does not touch the
        // canvas edge.
        EXPECT_TRUE(drawn.colour(64, c.opaque_rows.first).near(opaque_red, 0));
        if (c.opaque_rows.first > 0) {
            EXPECT_EQ(drawn.alpha(64, c.opaque_rows.first - 1), 0);
        }
        if (c.opaque_rows.second < 127) {
            EXPECT_EQ(drawn.alpha(64, c.opaque_rows.second + 1), 0);
        }
    }
}

TEST(DrawIcon, AGzipDocumentGivesTheSamePicture) {
    const std::string svg = filled(R"(width="256" height="64")");
    const auto plain = draw_icon(svg);
    ASSERT_TRUE(plain);
    // Compares whole pictures, so the gzipped document must draw byte for byte the same pixels as
    // the plain one.
    EXPECT_EQ(draw_icon(gzip(svg)), plain);
}

// Covers text the decoder cannot read and sizes it cannot place; 1e39 lies past the largest 32-bit
// float and 1e-46 below its smallest positive value.
TEST(DrawIcon, GivesNoIconForADocumentThatCannotBeDrawn) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Declares Latin-1 and ends with a lone byte 0xE9, which is not valid UTF-8, so the
    // declaration does not save it.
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
        EXPECT_EQ(draw_icon(c.bytes), std::nullopt);
    }
}

TEST(DrawIcon, ADocumentIsAMebibyteAtMostPlainOrInflated) {
    const std::string svg = filled(R"(width="16" height="16")");
    // Inserts spaces before the closing tag so the document stays valid while its length becomes
    // exactly size; size must be at least the unpadded length or the subtraction wraps.
    const auto padded = [&](std::size_t size) {
        std::string text = svg;
        return text.insert(text.rfind("</svg>"), size - svg.size(), ' ');
    };
    const std::string at_limit = padded(max_document_bytes);
    const std::string beyond = padded(max_document_bytes + 1);
    // The limit is inclusive and applies to the inflated text too: exactly max_document_bytes
    // draws plain and gzipped, one byte more draws neither way.
    EXPECT_TRUE(draw_icon(at_limit));
    EXPECT_TRUE(draw_icon(gzip(at_limit)));
    EXPECT_EQ(draw_icon(beyond), std::nullopt);
    EXPECT_EQ(draw_icon(gzip(beyond)), std::nullopt);
}

TEST(DrawIcon, ADocumentCannotReadLocalFiles) {
    // The PNG is written to a real file so the references below name a path that exists and could
    // be read.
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
    // Builds a 16 x 16 document holding one image element carrying the given href attribute.
    const auto image_of = [](std::string_view href) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" )"
               R"(height="16"><image width="16" height="16" )" +
               std::string(href) + "/></svg>";
    };
    // The same picture as a data: URL draws, so what the others draw is the renderer's refusal.
    const std::string red_bytes = testing::read_file(png);
    // Base64 of the file's own bytes, so the data: picture and the file references point at the
    // same pixels.
    const auto inline_icon = draw_icon(image_of(
        R"(href="data:image/png;base64,)" +
        encoding::encode_base64({reinterpret_cast<const unsigned char*>(red_bytes.data()), red_bytes.size()}) + "\""));
    ASSERT_TRUE(inline_icon);
    EXPECT_TRUE(Drawn(*inline_icon).colour(64, 64).near(opaque_red, 0));

    // An absolute file URL under both href and xlink:href, a bare absolute path and a name
    // relative to nothing; each must still yield a picture, only a fully transparent one.
    const std::string references[] = {
        "href=\"file://" + png.string() + "\"",
        "xlink:href=\"file://" + png.string() + "\"",
        "href=\"" + png.string() + "\"",
        "href=\"red.png\"",
    };
    for (const std::string& reference : references) {
        SCOPED_TRACE(reference);
        const auto icon = draw_icon(image_of(reference));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(Drawn(*icon).transparent());
    }
}

// What the runtime writes of a picture reads back as the picture, through cairo's reader; and only
// a PNG whose header claims a picture's size reaches the desktop's reader.
TEST(PngEncoding, WritesThePictureAndKnowsAnIconPngByItsHeader) {
    // Byte n holds n * 10, so the largest, 23 * 10 = 230, still fits in a byte.
    Picture picture{.width = 3, .height = 2, .rgba = std::string(3 * 2 * 4, '\0')};
    for (std::size_t at = 0; at < picture.rgba.size(); ++at) picture.rgba[at] = static_cast<char>(at * 10);
    // Opaque pixels, so cairo's premultiplied reading gives the channels back as they were.
    for (std::size_t at = 3; at < picture.rgba.size(); at += 4) picture.rgba[at] = '\xFF';
    // The picture is 3 x 2 with 24 bytes of RGBA, which encode_png accepts.
    const std::optional<std::string> png = encode_png(picture);
    ASSERT_TRUE(png);
    // Feeds the encoded bytes to cairo's stream reader; a request for more bytes than remain fails
    // the read instead of inventing data.
    struct Reader {
        std::string_view rest;
        static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
            auto* reader = static_cast<Reader*>(closure);
            if (reader->rest.size() < length) return CAIRO_STATUS_READ_ERROR;
            reader->rest.copy(reinterpret_cast<char*>(data), length);
            reader->rest.remove_prefix(length);
            return CAIRO_STATUS_SUCCESS;
        }
    } reader{*png};
    const Surface read(cairo_image_surface_create_from_png_stream(Reader::read, &reader));
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    // Row 1 starts one stride into the data, since cairo may pad rows beyond width * 4 bytes.
    const unsigned char* row = cairo_image_surface_get_data(read.get()) + cairo_image_surface_get_stride(read.get());
    const auto pixel = reinterpret_cast<const std::uint32_t*>(row)[2];  // x 2, y 1: bytes 20 to 23
    // Pixel (2, 1) is pixel 5, bytes 20 to 23 holding 200, 210, 220 and, after the alpha loop,
    // 255; cairo's ARGB32 word keeps alpha in the top byte, then red, green and blue.
    EXPECT_EQ(pixel, 0xFF000000U | 200U << 16 | 210U << 8 | 220U);

    // A width of 129 passes the canvas side, and 15 bytes fall one short of 2 * 2 * 4 = 16, so
    // both are refused.
    EXPECT_EQ(encode_png({.width = 129, .height = 1, .rgba = std::string(129 * 4, '\0')}), std::nullopt);
    EXPECT_EQ(encode_png({.width = 2, .height = 2, .rgba = std::string(15, '\0')}), std::nullopt);

    struct Case {
        const char* name;
        std::string bytes;
        std::optional<PngSize> size;
    };
    // The header cuts fall inside IHDR: 23 bytes stop within the height, which ends at byte 24,
    // and 30 stop before the chunk's CRC ends at 33; dropping the last 12 bytes removes the whole
    // empty IEND chunk.
    const Case cases[] = {
        {"what the runtime writes", *png, PngSize{3, 2}},
        {"the largest picture", png_of(128, 128), PngSize{128, 128}},
        {"one pixel wider", png_of(129, 128), std::nullopt},
        {"one pixel higher", png_of(128, 129), std::nullopt},
        {"no pixel", png_of(0, 128), std::nullopt},
        {"a header cut short", png_of(16, 16).substr(0, 23), std::nullopt},
        {"a header chunk cut short", png_of(16, 16).substr(0, 30), std::nullopt},
        {"16 bits per channel",
         png_start + chunk("IHDR", number(16, 4, true) + number(16, 4, true) + std::string("\x10\x06\0\0\0", 5)) +
             chunk("IDAT", "pixels") + iend,
         std::nullopt},
        {"a text chunk before the pixels",
         png_start + chunk("IHDR", number(16, 4, true) + number(16, 4, true) + std::string("\x08\x06\0\0\0", 5)) +
             chunk("tEXt", std::string("k\0v", 3)) + chunk("IDAT", "pixels") + iend,
         std::nullopt},
        {"bytes after the end chunk", png_of(16, 16) + "x", std::nullopt},
        {"no end chunk", png_of(16, 16).substr(0, png_of(16, 16).size() - 12), std::nullopt},
        {"another signature", "\x89PNX" + png_of(16, 16).substr(4), std::nullopt},
        {"a JPEG", red_saved_as("jpeg"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon_png_size(c.bytes), c.size);
    }
}

TEST(IconFormat, KnowsAWholeBitmapByItsSignatureAndItsFrame) {
    // A BMP signature alone, used both as a whole file, which is refused, and as an image inside
    // an ICO, which is accepted.
    const std::string bmp_image = std::string("BM\x36\0\0\0", 6);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<BitmapFormat> format;
    };
    // A 6-byte ICO header and one 16-byte entry put the image at offset 22, so four bytes of
    // "data" end the file at 26: a size of 4 fits, 5 or an offset of 27 reach past it, and a
    // header claiming two entries lacks the second entry's 16 bytes.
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
    // Places the given chunks between the header and a one-byte pixel chunk, so only their
    // metadata differs from case to case.
    const auto png_with = [](const std::string& chunks) {
        return png_start + ihdr + chunks + chunk("IDAT", "x") + iend;
    };
    // The chunk's data is exactly size bytes, a one-letter key, its zero separator and size - 2
    // fillers, so size must be at least 2.
    const auto text_of = [](std::size_t size) {
        return chunk("tEXt", std::string("k\0", 2) + std::string(size - 2, 'x'));
    };
    const std::string notes = hostile::zlib_stream(std::string(1000, 'n'));
    const std::string profile = hostile::zlib_stream(std::string(3000, 'p'));
    // One budget for all of an icon's PNGs: text data counts at its stored size and compressed
    // text and profiles also count what they inflate to, while gamma and private chunks are not
    // counted.
    constexpr std::size_t budget = max_png_metadata_bytes;
    const auto png = [](std::size_t metadata) {
        return WholeBitmap{.format = BitmapFormat::png, .png_metadata_bytes = metadata};
    };
    // Each scan marker is preceded by a 0xFF fill byte, so the count has to find markers after
    // padding.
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

// The limit is the inflated size, inclusive; bytes after a whole gzip member are ignored, while a
// member missing its last four bytes, a stream that is not deflate, and empty input are all
// refused.
TEST(SvgText, InflatesGzipUpToItsLimitAndRequiresUtf8) {
    const std::string text = "<svg/>";
    EXPECT_EQ(inflate(gzip(text), Wrapper::gzip, text.size()), text);
    EXPECT_EQ(inflate(gzip(text), Wrapper::gzip, text.size() - 1), std::nullopt);
    EXPECT_EQ(inflate(gzip(text) + "trailing bytes", Wrapper::gzip, text.size()), text);
    EXPECT_EQ(inflate(gzip(text).substr(0, gzip(text).size() - 4), Wrapper::gzip, text.size()), std::nullopt);
    EXPECT_EQ(inflate("\x1f\x8b not deflate", Wrapper::gzip, 100), std::nullopt);
    EXPECT_EQ(inflate("", Wrapper::gzip, 100), std::nullopt);

    EXPECT_EQ(svg_text(text), text);
    // svg_text inflates gzip and passes plain text through, refusing either when the result is not
    // valid UTF-8.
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
    // Placement holds the scale, then the left and top offsets: 256 x 64 scales by 0.5 to 128 x 32
    // and sits (128 - 32) / 2 = 48 from the top, and 16 x 16 scales by 8 with no offset.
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
    // The document's own width and height win over the viewBox, the viewBox serves when there is
    // no size, and with neither there is nothing to place.
    EXPECT_EQ(document_size({pixels, box}), pixels);
    EXPECT_EQ(document_size({std::nullopt, box}), box);
    EXPECT_EQ(document_size({}), std::nullopt);
}

}  // namespace
}  // namespace ombrivale::runtime::icons
