#pragma once
// A view covered by a top-to-bottom gradient from `firstColor` to `secondColor`, laid
// over everything it holds. New colours show at the next layout pass.

#include "platform/layers/GradientLayer.h"
#include "platform/views/View.h"

namespace qm {

class GradientView : public View {
public:
    GradientView();
    explicit GradientView(const Rect& frame);

    Color firstColor() const { return firstColor_; }
    void setFirstColor(Color c) { firstColor_ = c; }
    Color secondColor() const { return secondColor_; }
    void setSecondColor(Color c) { secondColor_ = c; }
    GradientLayer& gradientLayer() const { return *gradientLayer_; }

protected:
    void layoutSubviews() override;

private:
    Color firstColor_ = Color::clear();
    Color secondColor_ = Color::clear();
    std::shared_ptr<GradientLayer> gradientLayer_ = std::make_shared<GradientLayer>();
};

} // namespace qm
