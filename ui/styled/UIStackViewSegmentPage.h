#pragma once
// A strip of equal pages that slides by whole pages: `index` moves the content's leading
// edge by that many page widths (animated when set inside View::animate).

#include "platform/views/LayoutValue.h"
#include "platform/views/StackView.h"

namespace qm {

class UIStackViewSegmentPage : public StackView {
public:
    UIStackViewSegmentPage();
    explicit UIStackViewSegmentPage(const Rect& frame);

    bool didLoad() const { return didLoad_; }
    int index() const { return index_; }
    // Clamped to the pages there are; nothing moves before the first drawing.
    void setIndex(int k);
    // The distance the content's leading edge sits left of the stack's, found on the
    // first drawing; none before.
    std::weak_ptr<LayoutValue> leading;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    bool didLoad_ = false;
    int index_ = 0;
    // Ties the first page's leading edge to the stack's.
    std::shared_ptr<LayoutValue> leadingEdge_;
};

} // namespace qm
