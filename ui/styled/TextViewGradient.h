#pragma once
// A text view whose text is filled with a two-colour gradient, masked by a copy of the
// text (`crop`). The gradient runs five heights down so scrolled text stays filled.

#include "platform/views/TextView.h"
#include "ui/styled/GradientStops.h"

namespace qm {

class TextViewGradient : public TextView {
public:
    TextViewGradient();
    explicit TextViewGradient(const Rect& frame);

    Color firstColor() const { return stops_.firstColor(); }
    void setFirstColor(Color c) { stops_.setFirstColor(c); }
    Color secondColor() const { return stops_.secondColor(); }
    void setSecondColor(Color c) { stops_.setSecondColor(c); }
    Point startPoint() const { return stops_.startPoint(); }
    void setStartPoint(Point p) { stops_.setStartPoint(p); }
    Point endPoint() const { return stops_.endPoint(); }
    void setEndPoint(Point p) { stops_.setEndPoint(p); }

    bool didLoad() const { return didLoad_; }
    GradientLayer& gradient() const { return stops_.gradient(); }
    TextView& crop() const { return *crop_; }
    const std::vector<Color>& gradientColors() const { return stops_.gradientColors(); }

    // Also gives the mask the colour, so its glyphs keep the same opacity.
    void setTextColor(Color c);

    // After the text, colours or size changed.
    void refreshGradient();

protected:
    void draw(const Rect& rect) override;

private:
    void copyTextInto(TextView& to) const;
    Rect gradientFrame() const;

    GradientStops stops_{{0, 0.25}, {1, 0.5}, 1};
    bool didLoad_ = false;
    std::shared_ptr<TextView> crop_ = std::make_shared<TextView>();
};

} // namespace qm
