#pragma once
// A box filled with a two-colour gradient, or, with `isStroke`, only its rounded outline.
// Points are given in percent of the box.

#include "platform/layers/ShapeLayer.h"
#include "platform/views/View.h"
#include "ui/styled/GradientStops.h"

namespace qm {

class BoxGradient : public View {
public:
    BoxGradient();
    explicit BoxGradient(const Rect& frame);

    Color firstColor() const { return stops_.firstColor(); }
    void setFirstColor(Color c) { stops_.setFirstColor(c); }
    Color secondColor() const { return stops_.secondColor(); }
    void setSecondColor(Color c) { stops_.setSecondColor(c); }
    // In percent: (0, 25) is the left edge, a quarter down.
    Point startPoint() const { return stops_.startPoint(); }
    void setStartPoint(Point p) { stops_.setStartPoint(p); }
    Point endPoint() const { return stops_.endPoint(); }
    void setEndPoint(Point p) { stops_.setEndPoint(p); }
    // Read when first drawn and at each layout.
    bool isStroke() const { return isStroke_; }
    void setIsStroke(bool on) { isStroke_ = on; }
    double cornerR() const { return cornerR_; }
    void setCornerR(double r);
    double strokeW() const { return strokeW_; }
    void setStrokeW(double w);

    bool didLoad() const { return didLoad_; }
    GradientLayer& gradient() const { return stops_.gradient(); }
    ShapeLayer& crop() const { return *crop_; }
    const std::vector<Color>& gradientColors() const { return stops_.gradientColors(); }

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    GradientStops stops_{{0, 25}, {100, 50}, 0.01};
    bool isStroke_ = false;
    double cornerR_ = 12;
    double strokeW_ = 2;
    bool didLoad_ = false;
    std::shared_ptr<ShapeLayer> crop_ = std::make_shared<ShapeLayer>();
};

} // namespace qm
