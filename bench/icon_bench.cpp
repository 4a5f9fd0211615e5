// The icon normaliser against librsvg's own pipeline on the same bytes (load, which inflates gzip
// itself; render to a 128 x 128 viewport, which fits the aspect ratio itself; cairo's PNG writer):
// the normaliser's own work (its gzip ceiling, the UTF-8 check, the size rules, the RGBA encoder)
// must keep it within 1.2 times of that.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "comparing_reporter.h"
#include "encoding/base64.h"
#include "icons/draw_icon.h"
#include "icons/png_encoding.h"
#include "support/gzip.h"

namespace {

struct Sample {
    const char* name;
    std::string bytes;
};

using ombrivale::testing::gzip;

// `count` small shapes spread over a 512 x 512 field, each a path of a few curves with a colour of
// its own, as an illustrated icon exported from a drawing program is.
std::string many_paths(int count) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">)";
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245 + 12345;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < count; ++i) {
        const int x = next(480);
        const int y = next(480);
        svg += "<path fill=\"#" + std::to_string(100000 + next(800000)) + "\" d=\"M" + std::to_string(x) + " " +
               std::to_string(y) + "c" + std::to_string(next(30)) + " -" + std::to_string(next(20)) + " " +
               std::to_string(next(30)) + " " + std::to_string(next(30)) + " " + std::to_string(next(20)) + " " +
               std::to_string(next(30)) + "s-" + std::to_string(next(25)) + " " + std::to_string(next(10)) + " -" +
               std::to_string(next(20)) + " -" + std::to_string(next(15)) + "z\"/>";
    }
    return svg + "</svg>";
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A document that draws a photo-like bitmap of `side` x `side` pixels it carries as a data: URL, as
// an icon exported from a raster original is.
std::string embedded_png(int side) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* context = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_radial(side / 3.0, side / 3.0, 0, side / 2.0, side / 2.0, side);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0.8, 0.2);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.2, 0.7);
    cairo_set_source(context, gradient);
    cairo_paint(context);
    cairo_pattern_destroy(gradient);
    cairo_destroy(context);
    std::string png;
    cairo_surface_write_to_png_stream(surface, append, &png);
    cairo_surface_destroy(surface);
    const std::string size = std::to_string(side);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + size + R"(" height=")" + size + R"(">)" +
           R"(<image width=")" + size + R"(" height=")" + size + R"(" href="data:image/png;base64,)" +
           ombrivale::encoding::encode_base64({reinterpret_cast<const unsigned char*>(png.data()), png.size()}) +
           R"("/></svg>)";
}

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = [] {
        const std::string glyph =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
            R"(<path d="M10 20v-6h4v6h5v-8h3L12 3 2 12h3v8z" fill="#1f6feb"/></svg>)";
        const std::string badge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)"
                                  R"(<rect x="2" y="2" width="44" height="44" rx="8" fill="#0b3d91"/>)"
                                  R"(<circle cx="24" cy="20" r="9" fill="none" stroke="#fff" stroke-width="3"/>)"
                                  R"(<polygon points="12,40 24,28 36,40" fill="#ffd33d"/></svg>)";
        const std::string logo =
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 256"><defs>)"
            R"(<linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#6a11cb"/>)"
            R"(<stop offset="1" stop-color="#2575fc"/></linearGradient></defs>)"
            R"svg(<rect width="512" height="256" rx="40" fill="url(#g)"/>)svg"
            R"(<path d="M96 192V64h48l48 80 48-80h48v128h-40v-64l-56 88-56-88v64z" fill="#fff" opacity=".9"/>)"
            R"(<circle cx="400" cy="128" r="56" fill="none" stroke="#fff" stroke-width="16"/></svg>)";
        return std::vector<Sample>{
            {"flat glyph 24 x 24", glyph},     {"flat badge 48 x 48", badge},
            {"gradient logo 512 x 256", logo}, {"gzip, 200 paths", gzip(many_paths(200))},
            {"2,000 paths", many_paths(2000)}, {"embedded 256 x 256 PNG", embedded_png(256)},
        };
    }();
    return all;
}

void normaliser(benchmark::State& state) {
    const Sample& sample = samples()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(sample.name);
    for (auto _ : state) {
        // What a worker draws, and the PNG the runtime writes of it.
        const auto picture = ombrivale::runtime::icons::draw_icon(sample.bytes);
        if (!picture) {
            state.SkipWithError("no icon");
            break;
        }
        auto png = ombrivale::runtime::icons::encode_png(*picture);
        benchmark::DoNotOptimize(png);
    }
}

void librsvg(benchmark::State& state) {
    const Sample& sample = samples()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(sample.name);
    for (auto _ : state) {
        const std::string bytes = sample.bytes;  // the decoders take their own copy too
        RsvgHandle* handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), nullptr);
        cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
        cairo_t* context = cairo_create(canvas);
        const RsvgRectangle viewport{0, 0, 128, 128};
        if (!handle || !rsvg_handle_render_document(handle, context, &viewport, nullptr))
            state.SkipWithError("librsvg failed");
        std::string png;
        cairo_surface_write_to_png_stream(canvas, append, &png);
        benchmark::DoNotOptimize(png);
        cairo_destroy(context);
        cairo_surface_destroy(canvas);
        if (handle) g_object_unref(handle);
    }
}

// Each sample's two sides one after the other, so both see the same load on a busy machine.
void register_pairs() {
    for (std::size_t i = 0; i < samples().size(); ++i) {
        using Function = void (*)(benchmark::State&);
        for (const auto& [name, function] : {std::pair<const char*, Function>("normaliser", normaliser),
                                             std::pair<const char*, Function>("librsvg", librsvg)}) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(static_cast<std::int64_t>(i))
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_pairs();
    ComparingReporter reporter({"normaliser", "normaliser"}, {"librsvg", "librsvg"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios([](const std::string& index) { return std::string(samples()[std::stoul(index)].name); });
    benchmark::Shutdown();
    return 0;
}
