// Bitmaps an SVG icon embeds as data: URLs: the sizes their headers claim, the data: URLs as the
// renderer decodes them, where CSS names a URL, and every way a document can hand one to the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_fixtures.h"
#include "icons/bitmap_sizes.h"
#include "icons/css_references.h"
#include "icons/data_url.h"
#include "icons/document_check.h"
#include "icons/draw_icon.h"
#include "support/hostile_icons.h"

namespace ombrivale::runtime::icons {

// How a failing case shows what it met.
void PrintTo(const EmbeddedCost& cost, std::ostream* out) {
    *out << cost.pixels << " pixels, PNG metadata " << cost.png_metadata_bytes;
}

namespace {

using namespace fixtures;
namespace hostile = testing::hostile_icons;
using Sizes = std::optional<std::vector<PixelSize>>;

// The pixel count of one bitmap at the largest side on both axes; the 2048 x 2048 cases that cost
// pixels(maximal) fix it at 4,194,304. Widening to 64 bits before multiplying keeps sums of
// several such bitmaps from overflowing.
constexpr std::uint64_t maximal = std::uint64_t{max_bitmap_side} * max_bitmap_side;

// pixel_sizes reports what the headers claim, even past any limit (2049, zero). It gives nullopt
// only when the structure itself is broken. A GIF gives its logical screen first and then each
// image. An ICO bitmap's stored height is halved, so 4096 becomes 2048 and -32 becomes 16.
TEST(BitmapSizes, ReadsEveryHeaderADecoderAllocatesBy) {
    const std::string frame = jpeg_frame(16, 16);
    const std::string graphic_control = std::string("!\xF9\x04\0\0\0\0\0", 8);
    // A 4 x 3 frame named for its local colour table. The {4, 3} it must yield shows the reader
    // steps past that table rather than stopping at it.
    const std::string local_table_image = "," + number(0, 4, false) + number(4, 2, false) + number(3, 2, false) +
                                          "\x80" + std::string(6, '\0') + std::string("\x02\x02\x44\x01\0", 5);
    struct Case {
        const char* name;
        BitmapFormat format;
        std::string bytes;
        Sizes sizes;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional vector is compared whole, so a missing, extra or reordered size fails just
        // as a wrong one does.
        EXPECT_EQ(pixel_sizes(c.format, c.bytes), c.sizes);
    }
}

// decode_data_url lowercases scheme and media type and strips controls and spaces at both ends. It
// drops tabs and line breaks anywhere, and in base64 it also ignores spaces, missing padding and
// percent-escapes. It refuses parameters, fragments and base64 whose final bits are not zero
// ("aGl=" against "aGk="), so one URL can never decode two ways. A percent sign followed by no hex
// pair stays literal.
TEST(DataUrl, DecodesOnlyTheFormThatLeavesNoDoubt) {
    struct Case {
        const char* name;
        std::string reference;
        std::optional<DataUrl> decoded;
    };
    const Case cases[] = {
        {"base64", "data:image/png;base64,aGk=", DataUrl{"image/png", "hi"}},
        {"in capitals", "DATA:IMAGE/PNG;BASE64,aGk=", DataUrl{"image/png", "hi"}},
        {"controls and spaces around it, tabs and line breaks anywhere",
         "\x01 d\ta\nt\ra:image/png;base64,a\tGk= ", DataUrl{"image/png", "hi"}},
        {"base64 with spaces, line breaks and no padding", "data:image/gif;base64,a G\fk", DataUrl{"image/gif", "hi"}},
        {"base64 percent-encoded", "data:image/png;base64,aGk%3D", DataUrl{"image/png", "hi"}},
        {"percent-encoded", "data:image/png,%89PNG%0d%0A", DataUrl{"image/png", "\x89PNG\r\n"}},
        {"a percent sign that escapes nothing", "data:text/plain,100%", DataUrl{"text/plain", "100%"}},
        {"no comma", "data:image/png;base64", std::nullopt},
        {"no media type", "data:;base64,aGk=", std::nullopt},
        {"a media type with parameters", "data:image/png;charset=utf-8;base64,aGk=", std::nullopt},
        {"a media type with a space", "data:image/png ;base64,aGk=", std::nullopt},
        {"a fragment", "data:image/png;base64,aGk=#frame", std::nullopt},
        {"base64 with a character outside it", "data:image/png;base64,aG*=", std::nullopt},
        {"base64 one character too long", "data:image/png;base64,aGk=a", std::nullopt},
        {"base64 with trailing bits set", "data:image/png;base64,aGl=", std::nullopt},
        {"another scheme", "https://example.com/data:image/png;base64,aGk=", std::nullopt},
        {"a scheme ending in data", "metadata:image/png;base64,aGk=", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_data_url(c.reference), c.decoded);
    }
}

// A url( token counts only when its name starts a token. A letter, '-', '#', '@' or digit just
// before it makes it part of another token, while '.' and '+' are separate delimiters. A space
// before the parenthesis makes it no function at all. A string cut by a newline yields its text so
// far. A quote after that opens a string to the end, as "cut" then " url(a b)..." shows. A bad URL
// yields its text up to the space or quote. Comments are skipped, and an unclosed one hides the
// rest.
TEST(CssReferences, ReadsStringsAndUrlsWhereATokenizerDoes) {
    struct Case {
        const char* css;
        std::vector<std::string> references;
    };
    const Case cases[] = {
        {"fill: url(data:a) red", {"data:a"}},
        {"fill: url(  \"x\"  ) url('y')", {"x", "y"}},
        {"URL(x) u\\72l(y) \\75 rl(z)", {"x", "y", "z"}},
        {"xurl(a) -url(b) #url(c) @url(d) 1url(e) url (f)", {}},
        {".url(x) +url(y)", {"x", "y"}},
        {"url(d\\61ta:x) url(a\\)b)", {"data:x", "a)b"}},
        {"'d\\61 ta:x' \"a\\\nb\" 'it\\'s'", {"data:x", "ab", "it's"}},
        {"/* url(x) 'y' */ url(z) /* open", {"z"}},
        {"'cut\noff' url(a b) url(c\"d) url(e)", {"cut", " url(a b) url(c\"d) url(e)"}},
        {"url(a b) url(c\"d\\)) url(e)", {"a", "c", "e"}},
        {"@import \"data:text/css,x\";", {"data:text/css,x"}},
        {"url(\x01x) url(", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(css_references(c.css), c.references);
    }
}

// Escapes are undone everywhere, comments included. One whitespace after a hex escape is consumed,
// and a CRLF counts as that one. Hex digits are read greedily: in \64ata the a joins the escape,
// so the word is no longer "data". Escapes spelling a tab or line feed, and an escaped line break,
// leave nothing. Zero, a value past the largest code point and a lone trailing backslash each
// become the replacement character.
TEST(CssReferences, UnescapesEveryEscapeWhereverItIs) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "plain"},
        {"\\64 ata: \\44\r\nATA:", "data: DATA:"},
        {"/* \\64ata */", "/* \xD9\x8Ata */"},
        {"d\\a ata\\9 :", "data:"},
        {"d\\\r\nat\\61:", "data:"},
        {"\\0 \\110000 \\", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [css, unescaped] : cases) {
        SCOPED_TRACE(css);
        EXPECT_EQ(css_unescaped(css), unescaped);
    }
}

// embedded_cost gives a zero cost for anything that is not a data: URL and nullopt for every
// bitmap it will not admit. A side over the limit, a zero side, a broken header, bytes that don't
// match the media type, and types it doesn't read (SVG, CSS, BMP, TGA) all get nullopt. Media
// types are compared without regard to case, and both ICO names are read.
TEST(EmbeddedCost, CountsAWholeBitmapWithinItsLimitsUnderItsOwnType) {
    const std::string frame_2048 = jpeg_frame(2048, 2048);
    const std::string notes = hostile::compressed_text_chunks(1, 100'000);
    // A cost that carries only a pixel count, with no PNG metadata.
    const auto pixels = [](std::uint64_t count) { return EmbeddedCost{.pixels = count}; };
    struct Case {
        const char* name;
        std::string reference;
        std::optional<EmbeddedCost> cost;
    };
    const Case cases[] = {
        {"a fragment", "#gradient", EmbeddedCost{}},
        {"another scheme", "https://example.com/icon.png", EmbeddedCost{}},
        {"nothing", "", EmbeddedCost{}},
        {"a PNG of 2048 x 2048", data_url("image/png", png_of(2048, 2048)), pixels(maximal)},
        {"a PNG of 2049 x 1", data_url("image/png", png_of(2049, 1)), std::nullopt},
        {"a PNG of 1 x 2049", data_url("image/png", png_of(1, 2049)), std::nullopt},
        {"a PNG of 0 x 1", data_url("image/png", png_of(0, 1)), std::nullopt},
        {"a PNG of 15000 x 15000", data_url("image/png", png_of(15000, 15000)), std::nullopt},
        {"a PNG cut short", data_url("image/png", png_of(16, 16).substr(0, 40)), std::nullopt},
        {"a PNG with notes", data_url("image/png", hostile::red_png_with(notes)),
         EmbeddedCost{.pixels = 256, .png_metadata_bytes = notes.size() - 12 + 100'000}},
        {"a PNG with more notes than a bitmap may keep",
         data_url("image/png", hostile::red_png_with(hostile::compressed_text_chunks(3, 100'000))), std::nullopt},
        {"a JPEG of 2048 x 2048", data_url("image/jpeg", jpeg(frame_2048)), pixels(maximal)},
        {"a JPEG of 2048 x 2049", data_url("image/jpeg", jpeg(jpeg_frame(2048, 2049))), std::nullopt},
        {"a JPEG of more scans than a JPEG may have",
         data_url("image/jpeg", hostile::progressive_jpeg(16, max_jpeg_scans)), std::nullopt},
        {"a GIF of 2048 x 2048 in two frames",
         data_url("image/gif", gif(2048, 2048, gif_image(2048, 2048) + gif_image(1, 1))), pixels(2 * maximal + 1)},
        {"a GIF frame of 2049 x 1", data_url("image/gif", gif(16, 16, gif_image(2049, 1))), std::nullopt},
        {"an ICO of 2048 x 2048", data_url("image/x-icon", ico({ico_bitmap(2048, 4096)})), pixels(maximal)},
        {"an ICO of another name", data_url("image/vnd.microsoft.icon", ico({ico_bitmap(16, 32)})), pixels(256)},
        {"an ICO PNG of 2049 x 2049", data_url("image/x-icon", ico({png_of(2049, 2049)})), std::nullopt},
        {"a media type in capitals", data_url("IMAGE/PNG", png_of(16, 16)), pixels(256)},
        {"a PNG called JPEG", data_url("image/jpeg", png_of(16, 16)), std::nullopt},
        {"a PNG called TGA, whose reader finds 18505 x 21060 in it", data_url("image/x-tga", png_of(16, 16)),
         std::nullopt},
        {"a PNG with no media type", data_url("", png_of(16, 16)), std::nullopt},
        {"an SVG document", data_url("image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), std::nullopt},
        {"a style sheet", "data:text/css,rect{fill:red}", std::nullopt},
        {"a BMP", data_url("image/bmp", "BM" + std::string(60, '\0')), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(embedded_cost(c.reference), c.cost);
    }
}

// Wraps a body in an svg root that declares the xlink and xi prefixes the cases use. The prologue
// goes before the root so a DOCTYPE or processing instruction can be tried.
std::string document(std::string_view body, std::string_view prologue = "") {
    return std::string(prologue) +
           R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(xmlns:xi="http://www.w3.org/2001/XInclude" width="16" height="16">)" +
           std::string(body) + "</svg>";
}

// The href is inserted unescaped, so a case can pass entity or character references straight to
// the parser.
std::string image(std::string_view href) {
    return R"(<image width="16" height="16" href=")" + std::string(href) + "\"/>";
}

// Each way a parser or style sheet could resolve a data: URL must reach the same check, and the
// budgets apply across the whole document. Three maximal images plus one as paint pass, but a
// fourth image and one pixel more fail. One PNG with 150 KB of notes passes and two fail. Nested
// documents, use, imports, XInclude and stylesheet instructions are refused whatever they point
// at.
TEST(DocumentCheck, ChecksEveryDataUrlTheRendererWouldLoad) {
    const std::string small = data_url("image/png", png_of(16, 16));
    // Valid headers but 15000 x 15000, far over the side limit, so any case that lets it reach the
    // check must be refused.
    const std::string large = data_url("image/png", png_of(15000, 15000));
    const std::string maximal_png = data_url("image/png", png_of(2048, 2048));
    // An SVG data URL whose own document holds the large image, so refusal here can't depend on
    // looking inside it.
    const std::string svg_inside = data_url("image/svg+xml", document(image(large)));
    // Respells "data" as a CSS hex escape and keeps the rest of the large URL after its first four
    // characters. It only passes if unescaping runs before the scheme is matched.
    const std::string scheme_escaped = "\\64 ata" + large.substr(4);
    // Carries 150,000 bytes of compressed notes, enough that one copy passes and two together
    // exceed the document's metadata budget.
    const std::string noted_png =
        data_url("image/png", hostile::red_png_with(hostile::compressed_text_chunks(1, 150'000)));
    struct Case {
        const char* name;
        std::string document;
        bool verified;
    };
    const Case cases[] = {
        {"no image", document(R"svg(<rect width="16" height="16" fill="url(#g)"/>)svg"), true},
        {"a small image", document(image(small)), true},
        {"a small image twice", document(image(small) + image(small)), true},
        {"a large image", document(image(large)), false},
        {"a large image by xlink:href", document(R"(<image width="16" height="16" xlink:href=")" + large + "\"/>"),
         false},
        {"a large image behind spaces", document(image("  " + large + "\n")), false},
        {"a large filter image",
         document(R"(<filter id="f"><feImage href=")" + large + R"svg("/></filter><rect filter="url(#f)"/>)svg"),
         false},
        {"a document inside", document(image(svg_inside)), false},
        {"a document by use", document(R"(<use href="data:image/svg+xml,%3Csvg/%3E#a"/>)"), false},
        {"a large image as paint", document(R"svg(<rect fill="url()svg" + large + R"svg()"/>)svg"), false},
        {"a large image in a style attribute", document(R"svg(<rect style="fill: url(')svg" + large + R"svg(')"/>)svg"),
         false},
        {"a large image in a style sheet", document("<style>rect { fill: url(" + large + ") }</style>"), false},
        {"a large image in a style sheet's character data",
         document("<style><![CDATA[rect { fill: url(\"" + large + "\") }]]></style>"), false},
        {"a style sheet in pieces around a child element",
         document("<style>rect { fill: url(" + large.substr(0, 10) + "<g/>" + large.substr(10) + ") }</style>"), false},
        {"an imported style sheet", document("<style>@import url(data:text/css,rect%7Bfill:red%7D);</style>"), false},
        {"a large image through an entity", document(image("&i;"), "<!DOCTYPE svg [<!ENTITY i \"" + large + "\">]>"),
         false},
        {"an entity declared large, then small",
         document(image("&i;"), "<!DOCTYPE svg [<!ENTITY i \"" + large + "\"><!ENTITY i \"" + small + "\">]>"), false},
        {"an entity declared small, then large",
         document(image("&i;"), "<!DOCTYPE svg [<!ENTITY i \"" + small + "\"><!ENTITY i \"" + large + "\">]>"), false},
        {"a small image through an entity", document(image("&i;"), "<!DOCTYPE svg [<!ENTITY i \"" + small + "\">]>"),
         true},
        {"a scheme spelled with character references", document(image("&#100;&#x61;ta" + large.substr(4))), false},
        {"a tab inside the scheme", document(image("da&#9;ta" + large.substr(4))), false},
        {"a scheme spelled with a CSS escape",
         document(R"svg(<rect style="fill: url()svg" + scheme_escaped + R"svg()"/>)svg"), false},
        {"a scheme spelled with a CSS escape outside a URL",
         document("<style>/* " + scheme_escaped + " */ rect { fill: url(#g) }</style>"), false},
        {"an included text", document(R"(<xi:include href="data:text/plain,hello" parse="text"/>)"), false},
        {"a style sheet named by an instruction",
         document("", "<?xml-stylesheet type=\"text/css\" href=\"style.css\"?>"), false},
        {"a large image in a comment", document("<!-- " + image(large) + " -->"), true},
        {"data: in drawn text", document("<text>data: 42</text>"), true},
        {"not a document", "<svg", false},
        {"four images of the largest size",
         document(image(maximal_png) + image(maximal_png) + image(maximal_png) + R"svg(<rect fill="url()svg" +
                  maximal_png + R"svg()"/>)svg"),
         true},
        {"and one pixel more",
         document(image(maximal_png) + image(maximal_png) + image(maximal_png) + image(maximal_png) +
                  image(data_url("image/png", png_of(1, 1)))),
         false},
        {"a PNG with 150 KB of notes", document(image(noted_png)), true},
        {"two of them, each within what a bitmap may keep", document(image(noted_png) + image(noted_png)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document_accepted(c.document), c.verified);
    }
}

// The text is placed between double quotes unescaped, so it must not hold a double quote itself.
std::string entity_declaration(std::string_view name, std::string_view text) {
    return "<!ENTITY " + std::string(name) + " \"" + std::string(text) + "\">";
}

// What entities spell is counted as the parser spells it: each declaration once, each expansion
// again, wherever it is (text, attributes, other entities).
TEST(DocumentCheck, EntitiesSpellAtMostTheirLimit) {
    // The declaration is counted once and each expansion again. Fifteen uses plus the declaration
    // make 16 pieces, at most the limit after integer division, and a sixteenth use goes over.
    constexpr std::size_t piece = max_entity_text / 16;
    const std::string declared = "<!DOCTYPE svg [" + entity_declaration("e", std::string(piece, 'a')) + "]>";
    // A public DTD with editor namespace entities, the prologue real icons carry, which must still
    // be accepted.
    const std::string namespaces =
        R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [)" +
        entity_declaration("ns_extend", "http://ns.adobe.com/Extensibility/1.0/") +
        entity_declaration("ns_ai", "http://ns.adobe.com/AdobeIllustrator/10.0/") + "]>";
    // Each use of b expands to ten copies of a, 10,000 characters. Seven uses spell 70,000 through
    // another entity, and these must count too.
    const std::string nested = "<!DOCTYPE svg [" + entity_declaration("a", std::string(1000, 'a')) +
                               entity_declaration("b", repeated("&a;", 10)) + "]>";
    struct Case {
        const char* name;
        std::string document;
        bool accepted;
    };
    const Case cases[] = {
        {"an editor's namespaces",
         document(R"(<g xmlns:x="&ns_extend;" xmlns:i="&ns_ai;"><rect width="16" height="16"/></g>)", namespaces),
         true},
        {"declared and spelled to the limit", document("<desc>" + repeated("&e;", 15) + "</desc>", declared), true},
        {"spelled once more", document("<desc>" + repeated("&e;", 16) + "</desc>", declared), false},
        {"spelled in an attribute", document(R"(<g class=")" + repeated("&e;", 16) + R"("/>)", declared), false},
        {"spelled in a style element", document("<style>" + repeated("&e;", 16) + "</style>", declared), false},
        {"spelled by another entity", document("<desc>" + repeated("&b;", 7) + "</desc>", nested), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document_accepted(c.document), c.accepted);
    }
}

// Characters of all the text elements together, as the parser spells them; the text of elements
// that are not drawn as text is not counted.
TEST(DocumentCheck, TextElementsHoldAtMostTheirLimit) {
    // Exactly the limit in characters; half lets two texts meet it together.
    const std::string full(max_text_characters, 'A');
    const std::string half(max_text_characters / 2, 'A');
    struct Case {
        const char* name;
        std::string document;
        bool accepted;
    };
    const Case cases[] = {
        {"a text of the limit", document("<text>" + full + "</text>"), true},
        {"one character more", document("<text>" + full + "B</text>"), false},
        {"two texts of the limit together", document("<text>" + half + "</text><text>" + half + "</text>"), true},
        {"and one character more", document("<text>" + half + "</text><text><tspan>" + half + "</tspan>B</text>"),
         false},
        {"in nested spans", document("<text><tspan>" + half + "<tspan>" + half + "B</tspan></tspan></text>"), false},
        {"in character data", document("<text><![CDATA[" + full + "B]]></text>"), false},
        {"characters, not bytes", document("<text>" + repeated("\u00E9", max_text_characters) + "</text>"), true},
        {"spelled by an entity",
         document("<text>&t;&t;&t;</text>", "<!DOCTYPE svg [" + entity_declaration("t", half) + "]>"), false},
        {"a description, not drawn", document("<desc>" + full + full + "</desc><title>" + full + "</title>"), true},
        {"a text reference", document(R"(<desc id="d">A</desc><text><tref xlink:href="#d"/></text>)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document_accepted(c.document), c.accepted);
    }
}

// A 36 KiB document claiming one bitmap of 15000 x 15000 took 1.56 GB and 11 s to draw.
TEST(DrawIcon, DrawsNoDocumentWhoseEmbeddedBitmapIsTooLarge) {
    // draw_icon gives nullopt when the document is refused; a bitmap at the limit still draws.
    EXPECT_TRUE(draw_icon(document(image(data_url("image/png", png_of(2048, 2048))))));
    EXPECT_EQ(draw_icon(document(image(data_url("image/png", png_of(2049, 2048))))), std::nullopt);
    EXPECT_EQ(draw_icon(document(image(data_url("image/png", png_of(15000, 15000))))), std::nullopt);
}

// Documents of a mebibyte at most that cost far more once decoded, expanded or laid out: the
// renderer took, for the PNG, 35 s and 970 MB; for the JPEG, four minutes; for the entity, 3 GB and
// four minutes; for 30 KB of text, two minutes; 1 MB of text it was still laying out after six
// minutes, in 1.8 GB.
TEST(DrawIcon, DrawsNoDocumentThatCostsMoreThanItsLimitsOnceDecoded) {
    // Each case is small as text but costly once decoded, expanded or laid out, so draw_icon must
    // refuse it before drawing.
    struct Case {
        const char* name;
        std::string document;
    };
    const Case cases[] = {
        {"a PNG of 16 x 16 with 60 text chunks of 7.9 MB each",
         document(image(data_url("image/png", hostile::red_png_with(hostile::compressed_text_chunks(60, 7'900'000)))))},
        {"a JPEG of 40,000 scans", document(image(data_url("image/jpeg", hostile::progressive_jpeg(2048, 40'000))))},
        {"an entity of 100 KB spelled 10,000 times in a style element",
         document("<style>" + repeated("&e;", 10'000) + "</style>",
                  "<!DOCTYPE svg [" + entity_declaration("e", std::string(100'000, 'a')) + "]>")},
        {"a text of 30 KB", document("<text>" + std::string(30'000, 'A') + "</text>")},
        {"a text of 1 MB", document("<text>" + std::string(1'000'000, 'A') + "</text>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw_icon(c.document), std::nullopt);
    }
}

}  // namespace
}  // namespace ombrivale::runtime::icons
