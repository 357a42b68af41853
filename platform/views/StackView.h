#pragma once
// Lines up its arranged subviews along one axis with spacing; hidden ones take no
// space. Sizes along the axis come from `preferredSize` (the view's own size unless a
// measure is set), so screens and cells can size stacks of labels without a solver.

#include "platform/views/View.h"

#include <functional>
#include <map>

namespace qm {

class StackView : public View {
public:
    enum class Axis { Horizontal, Vertical };
    // Across the axis: stretch, or keep the preferred size at one side or the middle.
    enum class Alignment { Fill, Leading, Center, Trailing };
    enum class Distribution { Fill, FillEqually, EqualSpacing };

    StackView();
    explicit StackView(const Rect& frame);

    Axis axis() const { return axis_; }
    void setAxis(Axis a) { axis_ = a; setNeedsLayout(); }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; setNeedsLayout(); }
    Distribution distribution() const { return distribution_; }
    void setDistribution(Distribution d) { distribution_ = d; setNeedsLayout(); }
    double spacing() const { return spacing_; }
    void setSpacing(double s) { spacing_ = s; setNeedsLayout(); }

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, size_t index);
    // Stops arranging the view; it stays a subview, as on the phone.
    void removeArrangedSubview(const View* view);
    // The first arranged subview with that restoration identifier.
    View* arrangedSubview(const std::string& restorationIdentifier) const;

    // How big an arranged view wants to be: `measure` when set, else the size given
    // with setPreferredSize, else the view's size when it was arranged (layout changes
    // its frame, so the frame itself cannot serve).
    std::function<Size(const View&)> measure;
    void setPreferredSize(const View* view, Size size);
    Size preferredSize(const View& view) const;
    // The size that holds the visible arranged views at their preferred sizes.
    Size fittingSize() const;

    // Visibility of arranged views changes the layout; call after hiding or showing one.
    void arrangedSubviewVisibilityChanged() { setNeedsLayout(); }

protected:
    void layoutSubviews() override;
    void willRemoveSubview(View* subview) override;

private:
    Axis axis_ = Axis::Horizontal;
    Alignment alignment_ = Alignment::Fill;
    Distribution distribution_ = Distribution::Fill;
    double spacing_ = 0;
    std::vector<std::shared_ptr<View>> arranged_;
    std::map<const View*, Size> natural_;
};

} // namespace qm
