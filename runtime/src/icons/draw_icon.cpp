#include "icons/draw_icon.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "icons/bitmap_sizes.h"
#include "icons/document_check.h"
#include "icons/icon_format.h"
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
using Loader = std::unique_ptr<GdkPixbufLoader, GObjectUnref>;
using Pixbuf = std::unique_ptr<GdkPixbuf, GObjectUnref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// Why a decoder failed is of no use to anybody: the icon is simply missing.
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

Surface blank_canvas() {
    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon_side, icon_side));  // starts transparent
    if (cairo_surface_status(canvas.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return canvas;
}

Context placed_on(cairo_surface_t* canvas, Placement placed) {
    Context context(cairo_create(canvas));
    cairo_translate(context.get(), placed.left, placed.top);
    cairo_scale(context.get(), placed.scale, placed.scale);
    return context;
}

Surface finished(Surface canvas, cairo_t* context) {
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(canvas.get());
    return canvas;
}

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

Surface draw_document(std::string_view bytes) {
    const std::optional<std::string> text = svg_text(std::string(bytes));
    if (!text || !document_accepted(*text)) return nullptr;
    const Handle handle = load(*text);
    if (!handle) return nullptr;
    const std::optional<Size> size = document_size(intrinsic_size(handle.get()));
    if (!size) return nullptr;
    const std::optional<Placement> placed = placement(*size);
    if (!placed) return nullptr;
    Surface canvas = blank_canvas();
    if (!canvas) return nullptr;
    const Context context = placed_on(canvas.get(), *placed);
    // The document at its own size, so its viewBox maps onto exactly what `size` measured.
    const RsvgRectangle viewport{0, 0, size->width, size->height};
    IgnoredError error;
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, error.out())) return nullptr;
    return finished(std::move(canvas), context.get());
}

const char* loader_type(BitmapFormat format) {
    const char* name = nullptr;
    switch (format) {
        case BitmapFormat::png: name = "png"; break;
        case BitmapFormat::jpeg: name = "jpeg"; break;
        case BitmapFormat::gif: name = "gif"; break;
        case BitmapFormat::ico: name = "ico"; break;
    }
    return name;
}

bool side_allowed(std::uint32_t side) { return side >= 1 && side <= max_bitmap_side; }

// Every picture the headers announce, before a decoder allocates for one.
bool sizes_allowed(BitmapFormat format, std::string_view bytes) {
    const auto sizes = pixel_sizes(format, bytes);
    return sizes && std::ranges::all_of(*sizes, [](PixelSize size) {
               return side_allowed(size.width) && side_allowed(size.height);
           });
}

// The bitmap read by its own format's loader, and no other (the loaders' guessing stays out).
Pixbuf decode_bitmap(BitmapFormat format, std::string_view bytes) {
    IgnoredError error;
    const Loader loader(gdk_pixbuf_loader_new_with_type(loader_type(format), error.out()));
    if (!loader) return nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), error.out());
    // Closed in any case: a loader left open warns when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf) return nullptr;
    return Pixbuf(GDK_PIXBUF(g_object_ref(pixbuf)));
}

// Cairo keeps colours multiplied by their alpha; the loaders give them straight.
Surface surface_of(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) return nullptr;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int in_stride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* out = cairo_image_surface_get_data(surface.get());
    const int out_stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const guchar* in = pixels + static_cast<std::ptrdiff_t>(y) * in_stride;
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * out_stride);
        for (int x = 0; x < width; ++x, in += channels) {
            const std::uint32_t alpha = channels == 4 ? in[3] : 255;
            const auto premultiplied = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = alpha << 24 | premultiplied(in[0]) << 16 | premultiplied(in[1]) << 8 | premultiplied(in[2]);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

Surface draw_bitmap(BitmapFormat format, std::string_view bytes) {
    if (!sizes_allowed(format, bytes)) return nullptr;
    const Pixbuf pixbuf = decode_bitmap(format, bytes);
    if (!pixbuf || !side_allowed(gdk_pixbuf_get_width(pixbuf.get())) ||
        !side_allowed(gdk_pixbuf_get_height(pixbuf.get())))
        return nullptr;
    const Surface bitmap = surface_of(pixbuf.get());
    if (!bitmap) return nullptr;
    const Size size{.width = static_cast<double>(gdk_pixbuf_get_width(pixbuf.get())),
                    .height = static_cast<double>(gdk_pixbuf_get_height(pixbuf.get()))};
    const std::optional<Placement> placed = placement(size);
    Surface canvas = blank_canvas();
    if (!placed || !canvas) return nullptr;
    const Context context = placed_on(canvas.get(), *placed);
    // Within its own rectangle, and its edges padded rather than blended with the transparency
    // around it, so that a bitmap scaled up keeps its sharp edges.
    cairo_rectangle(context.get(), 0, 0, size.width, size.height);
    cairo_clip(context.get());
    cairo_set_source_surface(context.get(), bitmap.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context.get()), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(context.get()), CAIRO_EXTEND_PAD);
    cairo_paint(context.get());
    return finished(std::move(canvas), context.get());
}

// Cairo keeps colours multiplied by their alpha; a picture holds them straight, as 8-bit R, G, B, A.
Picture picture_of(cairo_surface_t* canvas) {
    Picture picture{.width = icon_side,
                    .height = icon_side,
                    .rgba = std::string(std::size_t{icon_side} * icon_side * 4, '\0')};
    const unsigned char* data = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    auto* out = reinterpret_cast<unsigned char*>(picture.rgba.data());
    for (int y = 0; y < icon_side; ++y) {
        const unsigned char* premultiplied = data + static_cast<std::ptrdiff_t>(y) * stride;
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
    return picture;
}

}  // namespace

std::optional<Picture> draw_icon(std::string_view bytes) {
    const std::optional<BitmapFormat> bitmap = bitmap_format(bytes);
    const Surface canvas = bitmap ? draw_bitmap(*bitmap, bytes) : draw_document(bytes);
    if (!canvas) return std::nullopt;
    return picture_of(canvas.get());
}

void load_decoders() {
    for (const BitmapFormat format : {BitmapFormat::png, BitmapFormat::jpeg, BitmapFormat::gif, BitmapFormat::ico}) {
        IgnoredError error;
        // Naming the format loads its loader; closing it without an image is a failure, ignored.
        if (const Loader loader(gdk_pixbuf_loader_new_with_type(loader_type(format), error.out())); loader)
            gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
    // The font configuration and the default face, as the first text of an icon would load them.
    draw_icon(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><text y="8">a</text></svg>)");
}

}  // namespace ombrivale::runtime::icons
