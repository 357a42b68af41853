/*
 * Slides a stack of equal pages sideways by moving every arranged view left by one layout value.
 * That value is exposed through `leading` only after the first drawing, so setIndex before then
 * stores the index and moves nothing. layoutSubviews applies the current value on every pass.
 */
#include "ui/styled/UIStackViewSegmentPage.h"

#include <algorithm>

namespace qm {

UIStackViewSegmentPage::UIStackViewSegmentPage() : leadingEdge_(std::make_shared<LayoutValue>(this, "leading")) {}
UIStackViewSegmentPage::UIStackViewSegmentPage(const Rect& frame) : UIStackViewSegmentPage() { setFrame(frame); }

void UIStackViewSegmentPage::draw(const Rect& rect)
{
    StackView::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    layoutIfNeeded();
    leading = leadingEdge_;
}

void UIStackViewSegmentPage::setIndex(int k)
{
    index_ = k;
    auto constraint = leading.lock();
    const auto n = long(subviews().size());
    // Without pages there is no page width.
    if (!constraint || n == 0)
        return;
    // With 4 subviews and a width of 400, k = 6 clamps to page 3 and a shift of 300, while k = −1
    // gives page 0.
    long page = std::min(n - 1, std::max(long(k), 0L));
    constraint->set(bounds().width() / double(n) * double(page));
}

void UIStackViewSegmentPage::layoutSubviews()
{
    StackView::layoutSubviews();
    double shift = leadingEdge_->value();
    // A zero shift leaves the frames as StackView laid them out.
    if (shift == 0)
        return;
    for (const auto& v : arrangedSubviews()) {
        Rect f = v->frame();
        f.origin.x -= shift;
        v->setFrame(f);
    }
}

} // namespace qm
