/*
 * Paints a path held in the layer's properties: drawContent fills the path, strokes it, and clears
 * it afterwards. Each setter stores its value in props_ and calls changed().
 */
#include "platform/layers/ShapeLayer.h"

#include <cairo.h>

namespace qm {

void ShapeLayer::setFillColor(std::optional<Color> c)
{
    props_.fillColor = c;
    changed();
}

void ShapeLayer::setFillRule(FillRule rule)
{
    props_.fillRule = rule;
    changed();
}

void ShapeLayer::setStrokeColor(std::optional<Color> c)
{
    props_.strokeColor = c;
    changed();
}

void ShapeLayer::setLineCap(LineCap cap)
{
    props_.lineCap = cap;
    changed();
}

void ShapeLayer::setLineJoin(LineJoin join)
{
    props_.lineJoin = join;
    changed();
}

// fill_preserve keeps the path so that the stroke can reuse it. The path is cleared at the end so
// later drawing on cr does not inherit it. A missing or empty path draws nothing.
void ShapeLayer::drawContent(cairo_t* cr, const LayerProps& p) const
{
    if (!p.path || p.path->isEmpty())
        return;
    cairo_new_path(cr);
    p.path->addTo(cr);
    if (p.fillColor && p.fillColor->a > 0) {
        const Color& c = *p.fillColor;
        cairo_set_fill_rule(cr, p.fillRule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_fill_preserve(cr);
    }
    if (p.strokeColor && p.strokeColor->a > 0 && p.lineWidth > 0) {
        const Color& c = *p.strokeColor;
        cairo_set_line_width(cr, p.lineWidth);
        // Any cap or join other than those named maps to butt and miter.
        cairo_set_line_cap(cr, p.lineCap == LineCap::round ? CAIRO_LINE_CAP_ROUND
                               : p.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, p.lineJoin == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                : p.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

} // namespace qm
