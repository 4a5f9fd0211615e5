#include "icons/rasterize_icon.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <setjmp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <new>
#include <utility>

#include "icons/icon_geometry.h"
#include "icons/svg_text.h"

namespace ombrivale::runtime::icons {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Handle = std::unique_ptr<RsvgHandle, GObjectUnref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// Why the renderer failed is of no use to anybody: the icon is simply missing.
class IgnoredError {
public:
    IgnoredError() = default;
    IgnoredError(const IgnoredError&) = delete;
    IgnoredError& operator=(const IgnoredError&) = delete;
    ~IgnoredError() { g_clear_error(&error_); }
    GError** out() { return &error_; }

private:
    GError* error_ = nullptr;
};

// Without a base file the renderer resolves no reference to a file or a URL.
Handle load(const std::string& text) {
    IgnoredError error;
    return Handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), error.out()));
}

IntrinsicSize intrinsic_size(RsvgHandle* handle) {
    IntrinsicSize intrinsic;
    double width = 0;
    double height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) intrinsic.in_pixels = Size{width, height};
    gboolean has_view_box = FALSE;
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_view_box, &view_box);
    if (has_view_box) intrinsic.view_box = Size{view_box.width, view_box.height};
    return intrinsic;
}

Surface draw(RsvgHandle* handle, Size size, Placement placed) {
    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon_side, icon_side));  // starts transparent
    if (cairo_surface_status(canvas.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    const Context context(cairo_create(canvas.get()));
    cairo_translate(context.get(), placed.left, placed.top);
    cairo_scale(context.get(), placed.scale, placed.scale);
    // The document at its own size, so its viewBox maps onto exactly what `size` measured.
    const RsvgRectangle viewport{0, 0, size.width, size.height};
    IgnoredError error;
    if (!rsvg_handle_render_document(handle, context.get(), &viewport, error.out())) return nullptr;
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(canvas.get());
    return canvas;
}

// Cairo keeps colours multiplied by their alpha; a PNG holds them straight, as 8-bit R, G, B, A.
void straighten_row(const unsigned char* premultiplied, unsigned char* out) {
    for (int x = 0; x < icon_side; ++x, premultiplied += 4, out += 4) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, premultiplied, sizeof pixel);
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t channels[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
        // Most pixels are opaque or empty; only the edges in between need dividing.
        if (alpha != 0 && alpha != 255)
            for (std::uint32_t& channel : channels) channel = (channel * 255 + alpha / 2) / alpha;
        out[0] = static_cast<unsigned char>(channels[0]);
        out[1] = static_cast<unsigned char>(channels[1]);
        out[2] = static_cast<unsigned char>(channels[2]);
        out[3] = static_cast<unsigned char>(alpha);
    }
}

// Where libpng's output goes. A failed append is only noted: no C++ exception may cross libpng.
struct PngOutput {
    std::string bytes;
    bool failed = false;
};

void append_png(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (output->failed) return;
    try {
        output->bytes.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        output->failed = true;
    }
}

void ignore_warning(png_structp, png_const_charp) {}
[[noreturn]] void abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng leaves through longjmp on an error, so nothing in this frame may need destroying.
bool write_png(png_structp png, png_infop info, cairo_surface_t* canvas, PngOutput* output) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, output, append_png, nullptr);
    png_set_IHDR(png, info, icon_side, icon_side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const unsigned char* data = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    unsigned char row[icon_side * 4];
    for (int y = 0; y < icon_side; ++y) {
        straighten_row(data + y * stride, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// Always 8-bit RGBA, row by row, as cairo's own writer does it; but that one drops the alpha
// channel of a picture without transparency.
std::optional<std::string> encode_png(cairo_surface_t* canvas) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abandon, ignore_warning);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    PngOutput output;
    const bool written = info != nullptr && write_png(png, info, canvas, &output);
    png_destroy_write_struct(&png, &info);
    if (!written || output.failed) return std::nullopt;
    return std::move(output.bytes);
}

}  // namespace

std::optional<api::Icon> rasterize_icon(api::Icon icon) {
    if (icon.content_type.find("svg") == std::string::npos) return icon;
    const std::optional<std::string> text = svg_text(std::move(icon.bytes));
    if (!text) return std::nullopt;
    const Handle handle = load(*text);
    if (!handle) return std::nullopt;
    const std::optional<Size> size = document_size(intrinsic_size(handle.get()));
    if (!size) return std::nullopt;
    const std::optional<Placement> placed = placement(*size);
    if (!placed) return std::nullopt;
    const Surface canvas = draw(handle.get(), *size, *placed);
    if (!canvas) return std::nullopt;
    std::optional<std::string> png = encode_png(canvas.get());
    if (!png) return std::nullopt;
    return api::Icon{std::move(*png), "image/png"};
}

}  // namespace ombrivale::runtime::icons
