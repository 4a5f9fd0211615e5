// The whole way an icon goes, from the service's answer to the picture a card draws: the answer's
// bytes through the worker's decoders, the PNG the runtime writes of their picture, then the
// decoding the views' image provider answers with, at the size a grid card asks. librsvg,
// gdk-pixbuf, cairo and Qt are not built with sanitizers; what is checked in them is that they end,
// within the fuzzer's memory limit, and what they hand back. It looks for a picture of another size
// than the canvas, one the encoder refuses or the desktop does not draw, and a drawn picture larger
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

#include "icons/draw_icon.h"
#include "icons/icon_geometry.h"
#include "icons/png_encoding.h"
#include "model/icon_images.h"

namespace {

namespace icons = ombrivale::runtime::icons;

void require(bool holds) {
    if (!holds) std::abort();
}

// What the view asks for a grid card's icon: 44 points, half of it the picture.
const QSize requested(22, 22);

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
    const std::optional<icons::Picture> picture =
        icons::draw_icon(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!picture) return 0;
    require(picture->width == icons::icon_side && picture->height == icons::icon_side);
    const std::optional<std::string> png = icons::encode_png(*picture);
    require(png.has_value());

    const QImage image = ombrivale::desktop::icon_picture(*png, requested);
    require(!image.isNull());
    require(image.format() == QImage::Format_ARGB32_Premultiplied);
    require(image.width() <= requested.width() && image.height() <= requested.height());
    return 0;
}
