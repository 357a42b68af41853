/*
 * Pushes the colours and the bounds on every layout pass. The layer is re-added whenever it is not
 * the last sublayer, which puts it back above any layers added since.
 */
#include "ui/styled/GradientView.h"

namespace qm {

GradientView::GradientView() = default;
GradientView::GradientView(const Rect& frame) : GradientView() { setFrame(frame); }

void GradientView::layoutSubviews()
{
    View::layoutSubviews();
    gradientLayer_->setColors({firstColor_, secondColor_});
    gradientLayer_->setFrame(bounds());
    const auto& subs = layer().sublayers();
    if (subs.empty() || subs.back() != gradientLayer_)
        layer().addSublayer(gradientLayer_);
}

} // namespace qm
