/*
 * Canvas owns a Cairo ARGB32 image surface sized in device pixels, width and height times scale.
 * draw wipes the surface and lets a Renderer paint into a context scaled to points. at maps a
 * point to its pixel, and pixel reads the raw word and removes premultiplication.
 */
#pragma once
// Renders a layer into a small image and reads back straight (unpremultiplied) pixels.

#include "platform/layers/Renderer.h"

#include <cairo.h>

#include <memory>

namespace qm::test {

struct Pixel {
    double r, g, b, a; // 0…1, unpremultiplied
};

class Canvas {
public:
    // Pixel size truncates toward zero: 60 x 30 at scale 2 gives 120 x 60. The deleter destroys
    // the surface with the Canvas.
    Canvas(int width, int height, double scale = 1.0)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale), int(height * scale)), cairo_surface_destroy),
          scale_(scale)
    {
    }
    void draw(const Layer& root, Renderer& renderer)
    {
        cairo_t* cr = cairo_create(surface_.get());
        // CLEAR wipes the earlier drawing to transparent, so one Canvas can be drawn again and
        // again; OVER is restored before rendering.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // The renderer works in points while the surface holds scale times as many pixels on each
        // axis.
        cairo_scale(cr, scale_, scale_);
        renderer.render(root, cr);
        cairo_destroy(cr);
        // Flushing ensures pending Cairo drawing has reached the memory that pixel reads directly.
        cairo_surface_flush(surface_.get());
    }
    void draw(const Layer& root)
    {
        // A throwaway Renderer, for callers that do not inspect its stats.
        Renderer r;
        draw(root, r);
    }
    // The pixel covering the point (x, y).
    Pixel at(double x, double y) const { return pixel(surface_.get(), int(x * scale_), int(y * scale_)); }

    static Pixel pixel(cairo_surface_t* s, int px, int py)
    {
        const uint8_t* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        // ARGB32 keeps each pixel as one native-endian 32-bit word: alpha in the top byte, then
        // red, green and blue. Callers must keep px and py inside the surface.
        uint32_t v = *reinterpret_cast<const uint32_t*>(data + py * stride + px * 4);
        double a = double((v >> 24) & 0xff) / 255.0;
        // Stored channels are premultiplied, so each is divided by alpha; a stored red of 128 at
        // alpha 128 reads back as 1.0. A fully transparent pixel reports zero colour.
        auto ch = [&](int shift) { return a > 0 ? double((v >> shift) & 0xff) / 255.0 / a : 0.0; };
        return {ch(16), ch(8), ch(0), a};
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    double scale_;
};

} // namespace qm::test
