#pragma once
// An image view that blurs the picture it shows each time `blur` is set, trimming the
// soft border and rounding the corners.

#include "platform/views/ImageView.h"

namespace qm {

class UIImageViewBlur : public ImageView {
public:
    using ImageView::ImageView;

    // Inset trimmed from every side after blurring, in pixels.
    static constexpr double kTrim = 10;
    static constexpr double kCornerRadius = 8;

    double blur() const { return blur_; }
    // Blurs the picture shown now (which carries every earlier blur and trim) with
    // radius `r` in pixels; shows no picture when that yields nothing.
    void setBlur(double r);

    // The picture blurred by `r`, less kTrim pixels on every side, at scale 1 with
    // rounded corners; none when it has no pixels or nothing is left.
    static std::optional<Picture> blurred(const Picture& picture, double r);

private:
    double blur_ = 0;
};

} // namespace qm
