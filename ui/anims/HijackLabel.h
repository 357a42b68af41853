#pragma once
// One character (or two) of the scrambling animation: a monospaced label used as the
// mask of a gradient, so the glyph shows the gradient. Sized to its text.

#include "platform/layers/GradientLayer.h"
#include "platform/views/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class HijackLabel : public View {
public:
    explicit HijackLabel(Point origin = {});

    const std::shared_ptr<GradientLayer> gradient = std::make_shared<GradientLayer>();
    const std::shared_ptr<Label> label = std::make_shared<Label>();

    // Gradient direction in percent of the label's size.
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point percent);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point percent);
    const std::vector<Color>& gradientColors() const { return gradientColors_; }
    void setGradientColors(std::vector<Color> colors);

    const std::optional<std::string>& text() const { return text_; }
    // Shows the text and takes its size; the origin stays.
    void setText(std::optional<std::string> text);

    std::string automationText() const override { return text_.value_or(""); }

private:
    Point startPoint_{0, 25};
    Point endPoint_{100, 50};
    std::vector<Color> gradientColors_{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};
    std::optional<std::string> text_;
};

} // namespace qm
