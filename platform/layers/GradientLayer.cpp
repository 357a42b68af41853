/*
 * Stores gradient colours and locations in the layer's properties, marking the layer changed, and
 * paints them as a linear cairo gradient filling the bounds.
 */
#include "platform/layers/GradientLayer.h"

#include <cairo.h>

namespace qm {

void GradientLayer::setColors(std::vector<Color> colors)
{
    props_.colors = std::move(colors);
    changed();
}

void GradientLayer::setLocations(std::vector<double> locations)
{
    props_.locations = std::move(locations);
    changed();
}

void GradientLayer::drawContent(cairo_t* cr, const LayerProps& p) const
{
    if (p.colors.empty() || p.bounds.isEmpty())
        return;
    const Rect& b = p.bounds;
    // Unit-square points map into the bounds: startPoint (0.5, 0) on bounds at (10, 20) sized 100
    // x 40 gives (60, 20).
    double x0 = b.x() + p.startPoint.x * b.width(), y0 = b.y() + p.startPoint.y * b.height();
    double x1 = b.x() + p.endPoint.x * b.width(), y1 = b.y() + p.endPoint.y * b.height();
    cairo_pattern_t* pat = cairo_pattern_create_linear(x0, y0, x1, y1);
    const size_t n = p.colors.size();
    for (size_t i = 0; i < n; ++i) {
        // Without a location per colour the stops spread evenly: three colours land at 0, 0.5 and
        // 1, and a single colour sits at 0.
        double at = p.locations.size() == n ? p.locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        const Color& c = p.colors[i];
        cairo_pattern_add_color_stop_rgba(pat, at, c.r, c.g, c.b, c.a);
    }
    // Padding repeats the end colours past the start and end points.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_set_source(cr, pat);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
}

} // namespace qm
