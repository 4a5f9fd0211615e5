#include "icons/rasterize_icon.h"

#include <cairo.h>
#include <libdeflate.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

void append_be32(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, sizeof bytes);
}

// Length, type, data, and the CRC of type and data.
void append_chunk(std::string& out, const char (&type)[5], std::span<const unsigned char> data) {
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t covered = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    append_be32(out, libdeflate_crc32(0, out.data() + covered, 4 + data.size()));
}

// Fast compression and no row filters: an icon is encoded once per catalog load and only ever
// decoded in memory, so encoding time counts and a few more bytes do not.
constexpr int compression_level = 1;

// 8-bit RGBA, non-interlaced, every row unfiltered, one IDAT chunk.
std::optional<std::string> encode_png(cairo_surface_t* canvas) {
    constexpr std::size_t row_bytes = 1 + icon_side * 4;  // the filter type, then the pixels
    std::vector<unsigned char> rows(row_bytes * icon_side);
    const unsigned char* data = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    for (int y = 0; y < icon_side; ++y) {
        unsigned char* row = rows.data() + row_bytes * static_cast<std::size_t>(y);
        row[0] = 0;
        straighten_row(data + y * stride, row + 1);
    }
    const Compressor compressor(libdeflate_alloc_compressor(compression_level));
    if (!compressor) return std::nullopt;
    std::vector<unsigned char> deflated(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    const std::size_t deflated_size =
        libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), deflated.data(), deflated.size());
    if (deflated_size == 0) return std::nullopt;

    constexpr unsigned char header[13] = {0, 0, 0, icon_side, 0, 0, 0, icon_side,
                                          8,         // bits per channel
                                          6,         // RGBA
                                          0, 0, 0};  // deflate, the one filter method, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + deflated_size + 12);
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", std::span(deflated.data(), deflated_size));
    append_chunk(png, "IEND", {});
    return png;
}

}  // namespace

std::optional<api::Icon> rasterize_icon(api::Icon icon) {
    if (bitmap_format(icon.bytes)) return icon;
    const std::optional<std::string> text = svg_text(std::move(icon.bytes));
    if (!text || !document_accepted(*text)) return std::nullopt;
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
    return api::Icon{.bytes = std::move(*png), .content_type = "image/png"};
}

}  // namespace ombrivale::runtime::icons
