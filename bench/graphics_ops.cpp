// The picture operations on the sizes the app meets: the un-blur frames and the resizes
// around service requests.
#include "platform/graphics/PictureOperations.h"

#include <benchmark/benchmark.h>

namespace {

qm::Picture photo(int side)
{
    // A plain radial gradient gives only smooth content, with no fine detail.
    return qm::Picture::draw({double(side), double(side)}, 1, [side](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_radial(side / 2.0, side / 2.0, 0, side / 2.0, side / 2.0, side / 1.4);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.6, 0.3);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.1, 0.5);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

// Arguments: picture side, blur radius. The un-blur animation walks the radius down to 0.
void BM_BlurImage(benchmark::State& state)
{
    // The picture is drawn once for each argument pair, outside the timed loop.
    qm::Picture pic = photo(int(state.range(0)));
    double radius = double(state.range(1));
    for (auto _ : state) {
        auto out = qm::blurImage(pic, radius);
        benchmark::DoNotOptimize(out);
    }
}

void BM_ResizeImage(benchmark::State& state)
{
    qm::Picture pic = photo(int(state.range(0)));
    double to = double(state.range(1));
    for (auto _ : state) {
        // The target is used for both width and height. The registered pairs cover one downscale
        // (2048 to 512) and one upscale (512 to 2048).
        auto out = qm::PartialConvolution::shared().resizeImage(pic, to, to);
        benchmark::DoNotOptimize(out);
    }
}

void BM_RenderMask(benchmark::State& state)
{
    qm::BezierPath stroke;
    stroke.moveTo({20, 20});
    // There are 199 segments, with x rising by 2 and y following (i mod 40) * 8, a saw-tooth
    // between y 20 and 332. For example, i=39 gives (98, 332) and i=40 gives (100, 20). The last
    // points reach x 418, beyond the 390-wide mask.
    for (int i = 1; i < 200; ++i)
        stroke.lineTo({20 + i * 2.0, 20 + (i % 40) * 8.0});
    // The outline is built once, so each iteration times only rasterising it into a 390 x 520
    // mask.
    qm::BezierPath outline = stroke.strokedOutline(42.5);
    for (auto _ : state) {
        auto mask = qm::renderMask(outline, 390, 520);
        benchmark::DoNotOptimize(mask);
    }
}

} // namespace

// Radii 30 and 8 are measured at both sides. Radius 3 is measured only at 2048.
BENCHMARK(BM_BlurImage)
    ->Args({512, 30})->Args({2048, 30})->Args({512, 8})->Args({2048, 8})->Args({2048, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeImage)->Args({2048, 512})->Args({512, 2048})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMask)->Unit(benchmark::kMillisecond);
