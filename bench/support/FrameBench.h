#pragma once
// What the frame-time benchmarks share: a card picture, one laid-out and drawn frame, and
// the summary of the frame times.

#include "platform/graphics/Picture.h"
#include "platform/views/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

namespace qm::bench {

// A 180 x 240 gradient at scale 2 whose colours vary with `seed`.
inline Picture cardPicture(int seed)
{
    return Picture::draw({180, 240}, 2, [seed](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 180, 240);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.2 + 0.1 * (seed % 5), 0.3, 0.8);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.4, 0.2 + 0.1 * (seed % 7));
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
}

// Lays the window out and draws it into `target` at `scale` pixels per point, as a frame does.
inline void drawFrame(Window& window, cairo_surface_t* target, double scale)
{
    window.prepareFrame();
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, scale, scale);
    window.render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

// The `q` quantile (0 to 1) of `samples`, which it sorts.
inline double percentile(std::vector<double>& samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(double(samples.size()) * q))];
}

// Median and 99th percentile of the frame times in milliseconds, as counters.
inline void reportFrameTimes(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

} // namespace qm::bench
