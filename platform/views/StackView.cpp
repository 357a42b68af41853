/*
 * Lays out subviews in a row or column. arranged_ keeps their order, and natural_ keeps each
 * view's size from when it was first arranged or from setPreferredSize. On each layout pass,
 * layoutSubviews turns those sizes, with axis, distribution and alignment, into frames.
 * fittingSize sums the same sizes to report the space needed, and willRemoveSubview drops a
 * removed subview from the arrangement.
 */
#include "platform/views/StackView.h"

#include <algorithm>

namespace qm {

StackView::StackView() = default;
StackView::StackView(const Rect& frame) : View(frame) {}

void StackView::addArrangedSubview(std::shared_ptr<View> view) { insertArrangedSubview(std::move(view), arranged_.size()); }

void StackView::insertArrangedSubview(std::shared_ptr<View> view, size_t index)
{
    // Null and the stack itself are ignored.
    if (!view || view.get() == this)
        return;
    // The size is recorded only on first arranging. Re-inserting to move a view keeps its original
    // size rather than the frame layout has given it.
    if (std::find(arranged_.begin(), arranged_.end(), view) == arranged_.end())
        natural_[view.get()] = view->bounds().size;
    // Erase, then insert, moves a view already arranged. The index is clamped after the erase;
    // with three views, moving the first to index 2 puts it last.
    std::erase(arranged_, view);
    arranged_.insert(arranged_.begin() + std::min(index, arranged_.size()), view);
    // A view that is already a subview is not added again.
    if (view->superview() != this)
        addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const View* view)
{
    std::erase_if(arranged_, [view](const auto& v) { return v.get() == view; });
    natural_.erase(view);
    setNeedsLayout();
}

void StackView::willRemoveSubview(View* subview) { removeArrangedSubview(subview); }

View* StackView::arrangedSubview(const std::string& id) const
{
    for (const auto& v : arranged_)
        if (v->restorationIdentifier() == id)
            return v.get();
    return nullptr;
}

void StackView::setPreferredSize(const View* view, Size size)
{
    // Views that are not arranged are ignored.
    if (natural_.count(view)) {
        natural_[view] = size;
        setNeedsLayout();
    }
}

Size StackView::preferredSize(const View& view) const
{
    if (measure)
        return measure(view);
    auto it = natural_.find(&view);
    return it != natural_.end() ? it->second : view.bounds().size;
}

Size StackView::fittingSize() const
{
    const bool h = axis_ == Axis::Horizontal;
    double along = 0, across = 0;
    int n = 0;
    for (const auto& v : arranged_) {
        if (v->isHidden())
            continue;
        Size s = preferredSize(*v);
        along += h ? s.width : s.height;
        across = std::max(across, h ? s.height : s.width);
        n++;
    }
    // Spacing counts only between visible views. Example: widths 10, 20 and 30 with spacing 5 give
    // 70.
    if (n > 1)
        along += spacing_ * (n - 1);
    return h ? Size{along, across} : Size{across, along};
}

void StackView::layoutSubviews()
{
    const bool h = axis_ == Axis::Horizontal;
    std::vector<View*> shown;
    for (const auto& v : arranged_)
        if (!v->isHidden())
            shown.push_back(v.get());
    if (shown.empty())
        return;
    const Size b = bounds().size;
    const double total = h ? b.width : b.height;
    const double cross = h ? b.height : b.width;
    const size_t n = shown.size();

    std::vector<double> lengths(n);
    for (size_t i = 0; i < n; ++i) {
        Size s = preferredSize(*shown[i]);
        // Negative preferred sizes are treated as 0.
        lengths[i] = std::max(0.0, h ? s.width : s.height);
    }
    double gap = spacing_;
    double used = spacing_ * double(n - 1);
    for (double l : lengths)
        used += l;
    switch (distribution_) {
    case Distribution::Fill:
        // The last view absorbs the difference; the others keep their sizes.
        lengths.back() = std::max(0.0, lengths.back() + total - used);
        break;
    case Distribution::FillEqually:
        // Example: total 200, three views, spacing 10 give (200 − 20)/3 = 60 each.
        std::fill(lengths.begin(), lengths.end(), std::max(0.0, (total - spacing_ * double(n - 1)) / double(n)));
        break;
    case Distribution::EqualSpacing:
        if (n > 1)
            gap = std::max(spacing_, (total - (used - spacing_ * double(n - 1))) / double(n - 1));
        break;
    }

    double pos = 0;
    for (size_t i = 0; i < n; ++i) {
        Size pref = preferredSize(*shown[i]);
        // The preferred cross size is capped at the stack's own cross size.
        double want = std::min(cross, h ? pref.height : pref.width);
        double len = cross, off = 0;
        switch (alignment_) {
        case Alignment::Fill: break;
        case Alignment::Leading: len = want; break;
        case Alignment::Center: len = want; off = (cross - want) / 2; break;
        case Alignment::Trailing: len = want; off = cross - want; break;
        }
        Rect b0 = bounds();
        // Frames are offset by the bounds origin, so the views sit in the visible bounds.
        Rect f = h ? Rect{b0.x() + pos, b0.y() + off, lengths[i], len} : Rect{b0.x() + off, b0.y() + pos, len, lengths[i]};
        shown[i]->setFrame(f);
        pos += lengths[i] + gap;
    }
}

} // namespace qm
