#pragma once
// A layer that fills and strokes a path in its bounds space. With no fill and no stroke
// it may still cast the shadow of its shadow path, which is how soft dots and brush
// strokes are drawn.

#include "platform/layers/Layer.h"

namespace qm {

class ShapeLayer : public Layer {
public:
    PathRef path() const { return props_.path; }
    void setPath(PathRef path) { set("path", path); }
    std::optional<Color> fillColor() const { return props_.fillColor; }
    void setFillColor(std::optional<Color> c);
    FillRule fillRule() const { return props_.fillRule; }
    void setFillRule(FillRule rule);
    std::optional<Color> strokeColor() const { return props_.strokeColor; }
    void setStrokeColor(std::optional<Color> c);
    double lineWidth() const { return props_.lineWidth; }
    void setLineWidth(double w) { set("lineWidth", w); }
    LineCap lineCap() const { return props_.lineCap; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return props_.lineJoin; }
    void setLineJoin(LineJoin join);

    void drawContent(cairo_t* cr, const LayerProps& p) const override;
    bool hasContent() const override { return props_.path != nullptr; }
};

} // namespace qm
