#pragma once
// The two colour stops and the end points that gradient text and gradient boxes share.
// Colours and points reach the gradient layer as soon as they are set.

#include "platform/layers/GradientLayer.h"

#include <memory>
#include <vector>

namespace qm {

class GradientStops {
public:
    // `pointScale` turns the stored points into the layer's unit square (1 for unit
    // points, 0.01 for percent).
    GradientStops(Point start, Point end, double pointScale);

    Color firstColor() const { return first_; }
    void setFirstColor(Color c);
    Color secondColor() const { return second_; }
    void setSecondColor(Color c);
    Point startPoint() const { return start_; }
    void setStartPoint(Point p);
    Point endPoint() const { return end_; }
    void setEndPoint(Point p);
    // The stops actually drawn: red and green until a colour is set.
    const std::vector<Color>& gradientColors() const { return colors_; }
    GradientLayer& gradient() const { return *gradient_; }
    const std::shared_ptr<GradientLayer>& gradientRef() const { return gradient_; }

    // Colours, locations 0 and 1, start and end, all at once.
    void apply();

private:
    Point scaled(Point p) const { return {p.x * pointScale_, p.y * pointScale_}; }

    Color first_ = Color::white();
    Color second_ = Color::white();
    Point start_;
    Point end_;
    double pointScale_;
    std::vector<Color> colors_{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};
    std::shared_ptr<GradientLayer> gradient_ = std::make_shared<GradientLayer>();
};

} // namespace qm
