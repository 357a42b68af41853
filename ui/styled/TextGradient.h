#pragma once
// A label whose text is filled with a two-colour gradient: a copy of the text (`crop`)
// masks the label, so only the glyphs show the gradient beneath them.

#include "platform/views/Label.h"
#include "ui/styled/GradientStops.h"

namespace qm {

class TextGradient : public Label {
public:
    TextGradient();
    explicit TextGradient(const Rect& frame);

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
    Label& crop() const { return *crop_; }
    const std::vector<Color>& gradientColors() const { return stops_.gradientColors(); }

    // After the text, colours or size changed: the mask takes the text again and the
    // gradient covers twice the bounds, so a label that grows stays filled.
    void refreshGradient();

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void copyTextInto(Label& to) const;

    GradientStops stops_{{0, 0.25}, {1, 0.5}, 1};
    bool didLoad_ = false;
    std::shared_ptr<Label> crop_ = std::make_shared<Label>();
};

} // namespace qm
