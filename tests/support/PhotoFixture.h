#pragma once
// A photo-like picture for accuracy and speed checks of picture operations: smooth
// gradients, anti-aliased edges of every size, thin lines and a fine grain; the same
// pixels on every run. Header-only so benchmarks can use it too.

#include "platform/graphics/Picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace qm::test {

inline Picture photoLikePicture(int width, int height)
{
    std::uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto unit = [&] { return double(next() % 100000) / 100000.0; };
    const int side = std::min(width, height);
    Picture picture = Picture::draw({double(width), double(height)}, 1, [&](cairo_t* cr) {
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width, height);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.25, 0.45, 0.75);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.6, 0.35);
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
        for (int i = 0; i < 400; ++i) {
            cairo_set_source_rgb(cr, unit(), unit(), unit());
            double x = unit() * width, y = unit() * height;
            switch (i % 3) {
            case 0:
                cairo_arc(cr, x, y, 3 + unit() * side / 10, 0, 6.2832);
                cairo_fill(cr);
                break;
            case 1:
                cairo_rectangle(cr, x, y, 2 + unit() * side / 8, 2 + unit() * side / 8);
                cairo_fill(cr);
                break;
            default:
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, unit() * width, unit() * height);
                cairo_set_line_width(cr, 1 + unit() * 3);
                cairo_stroke(cr);
            }
        }
    });
    // Grain: every colour channel of every pixel moves by up to 8 levels; all pixels are
    // opaque, so the premultiplied values stay valid.
    cairo_surface_t* s = picture.bitmap();
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            for (int shift : {0, 8, 16}) {
                int v = std::clamp(int((px >> shift) & 0xFF) + int(next() % 17) - 8, 0, 255);
                px = (px & ~(0xFFu << shift)) | (std::uint32_t(v) << shift);
            }
            row[x] = px;
        }
    }
    cairo_surface_mark_dirty(s);
    return picture;
}

} // namespace qm::test
