#pragma once
// A layer filled with a linear gradient between colour stops; start and end points are
// in the unit square of its bounds and default to top-to-bottom.

#include "platform/layers/Layer.h"

namespace qm {

class GradientLayer : public Layer {
public:
    const std::vector<Color>& colors() const { return props_.colors; }
    void setColors(std::vector<Color> colors);
    // One location in [0, 1] per colour; any other count spreads the colours evenly.
    const std::vector<double>& locations() const { return props_.locations; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return props_.startPoint; }
    void setStartPoint(Point p) { set("startPoint", p); }
    Point endPoint() const { return props_.endPoint; }
    void setEndPoint(Point p) { set("endPoint", p); }

    void drawContent(cairo_t* cr, const LayerProps& p) const override;
    bool hasContent() const override { return !props_.colors.empty(); }
};

} // namespace qm
