// The whole way an icon goes, from the service's answer to the picture a card draws: the answer's
// bytes under a content type (the first byte picks one) through the normaliser, then the decoding
// the views' image provider answers with, at the size a grid card asks. librsvg, cairo and Qt are
// not built with sanitizers; what is checked in them is that they end, within the fuzzer's memory
// limit, and what they hand back. It looks for a document that reaches a bitmap reader, a type that
// changes the outcome, a picture of the normaliser's that does not decode, and a picture larger
// than asked or in a format the scene graph would convert.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include "icons/icon_format.h"
#include "icons/rasterize_icon.h"
#include "model/icon_images.h"

namespace {

namespace icons = ombrivale::runtime::icons;
using ombrivale::api::Icon;

void require(bool holds) {
    if (!holds) std::abort();
}

constexpr std::string_view types[] = {"image/svg+xml", "image/png", "image/jpeg", "application/octet-stream", ""};

// What the view asks for a grid card's icon: 44 points, half of it the picture.
const QSize requested(22, 22);

// The normaliser's own picture: an 8-bit RGBA PNG of 128 x 128.
bool is_drawn_png(const Icon& icon) {
    const std::string_view header = std::string_view(icon.bytes).substr(0, 26);
    return icon.content_type == "image/png" && icons::bitmap_format(icon.bytes) == icons::BitmapFormat::png &&
           header.substr(16) == std::string_view("\0\0\0\x80\0\0\0\x80\x08\x06", 10);
}

}  // namespace

// librsvg frees the entities a document declares without the text of each declaration, which
// libxml2 hands them: that leak is the renderer's, and its stack ends in libxml2, which has no frame
// pointers. icon_input_fuzz reads the same documents with our own parser callbacks and reports every
// leak. The first text an icon draws loads fontconfig's configuration and font cache, which it keeps
// to the end of the process, as the tests' suppressions say too.
extern "C" const char* __lsan_default_suppressions() { return "leak:libxml2.so\nleak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The image readers report every broken file they are given.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ombrivale::desktop::bound_image_readers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view type = types[data[0] % std::size(types)];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool bitmap = icons::bitmap_format(body).has_value();

    const std::optional<Icon> shown = icons::rasterize_icon({body, std::string(type)});
    // A bitmap passes as it came, whatever it is called; anything else is drawn or dropped.
    if (bitmap) require(shown == Icon{body, std::string(type)});
    if (!shown) return 0;
    if (!bitmap) require(is_drawn_png(*shown));

    const QImage image = ombrivale::desktop::icon_picture(shown->bytes, requested);
    if (!bitmap) require(!image.isNull());
    if (image.isNull()) return 0;
    require(image.format() == QImage::Format_ARGB32_Premultiplied);
    require(image.width() <= requested.width() && image.height() <= requested.height());
    return 0;
}
