/*
 * Builds a box gradient on its first draw. The shared gradient layer goes beneath all other layers
 * and gets the crop layer, which becomes its mask in stroke mode. GradientStops then pushes
 * colours and points all at once. Each layout refits the gradient, and the mask in stroke mode, to
 * the bounds. The corner and stroke setters reach the crop layer at once.
 */
#include "ui/styled/BoxGradient.h"

namespace qm {

BoxGradient::BoxGradient() = default;
BoxGradient::BoxGradient(const Rect& frame) : BoxGradient() { setFrame(frame); }

void BoxGradient::setCornerR(double r)
{
    cornerR_ = r;
    crop_->setCornerRadius(r);
}

void BoxGradient::setStrokeW(double w)
{
    strokeW_ = w;
    crop_->setBorderWidth(w);
}

void BoxGradient::draw(const Rect& rect)
{
    View::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    // Index 0 puts the gradient beneath every other sublayer of the view.
    layer().insertSublayer(stops_.gradientRef(), 0);
    layer().setContinuousCorners(true);
    gradient().addSublayer(crop_);
    gradient().setFrame(bounds());
    if (isStroke_) {
        // Only the white border ring of the mask lets the gradient through.
        gradient().setMask(crop_);
        crop_->setFrame(gradient().bounds());
        crop_->setBorderWidth(strokeW_);
        crop_->setBorderColor(Color::white());
        crop_->setCornerRadius(cornerR_);
        crop_->setContinuousCorners(true);
    }
    stops_.apply();
}

void BoxGradient::layoutSubviews()
{
    View::layoutSubviews();
    gradient().setFrame(bounds());
    if (isStroke_)
        crop_->setFrame(gradient().bounds());
}

} // namespace qm
