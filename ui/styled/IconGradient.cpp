#include "ui/styled/IconGradient.h"

namespace qm {

IconGradient::IconGradient() = default;
IconGradient::IconGradient(const Rect& frame) : IconGradient() { setFrame(frame); }

void IconGradient::setImage(Picture picture)
{
    image_ = std::move(picture);
    applyGradient();
}

void IconGradient::setColor_1(Color c)
{
    color1_ = c;
    applyGradient();
}

void IconGradient::setColor_2(Color c)
{
    color2_ = c;
    applyGradient();
}

void IconGradient::draw(const Rect& rect)
{
    View::draw(rect);
    if (gradientView_->superview() != this)
        addSubview(gradientView_);
    if (!gradient_->superlayer())
        gradientView_->layer().addSublayer(gradient_);
    // The picture view becomes the gradient's mask below; until then it is a child.
    if (gradientView_->maskView() != imageV_)
        gradientView_->addSubview(imageV_);
    imageV_->setImage(image_);
    setNeedsLayout();
    layoutIfNeeded();
    applyGradient();
}

void IconGradient::layoutSubviews()
{
    View::layoutSubviews();
    // Both are pinned to the edges: the holder to this view, the picture to the holder.
    gradientView_->setFrame(bounds());
    imageV_->setFrame(gradientView_->bounds());
    gradient_->setFrame(gradientView_->bounds());
}

void IconGradient::applyGradient()
{
    imageV_->setImage(image_);
    gradientView_->setMaskView(imageV_);
    gradient_->setFrame(gradientView_->bounds());
    gradient_->setColors({color1_, color2_});
    gradient_->setLocations({0, 1});
    gradient_->setStartPoint({0, 0.5});
    gradient_->setEndPoint({1, 0.5});
}

} // namespace qm
