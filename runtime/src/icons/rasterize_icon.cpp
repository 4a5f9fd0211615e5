#include "icons/rasterize_icon.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Cairo keeps colours multiplied by their alpha; a PNG holds them straight.
std::vector<unsigned char> straight_rgba(cairo_surface_t* canvas) {
    const unsigned char* data = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    std::vector<unsigned char> rgba;
    rgba.reserve(std::size_t{icon_side} * icon_side * 4);
    for (int y = 0; y < icon_side; ++y) {
        for (int x = 0; x < icon_side; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            const std::uint32_t alpha = pixel >> 24;
            for (const int shift : {16, 8, 0}) {
                const std::uint32_t channel = (pixel >> shift) & 0xFF;
                rgba.push_back(alpha == 0 ? 0 : static_cast<unsigned char>((channel * 255 + alpha / 2) / alpha));
            }
            rgba.push_back(static_cast<unsigned char>(alpha));
        }
    }
    return rgba;
}

// Always 8-bit RGBA: cairo's own writer drops the alpha channel of an opaque picture.
std::optional<std::string> encode_png(cairo_surface_t* canvas) {
    const std::vector<unsigned char> rgba = straight_rgba(canvas);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = icon_side;
    image.height = icon_side;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string png(size, '\0');
    const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!written) return std::nullopt;
    png.resize(size);
    return png;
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
