/*
 * Shows a frosted list as wide as its source, built lazily. show only stores the entries, joins
 * the host and takes its frame from placement. The first draw builds the blur and a stack of
 * tappable rows, re-places the list, and springs it open from the collapsed look. A row tap closes
 * it and reports that row's index. A touch on the source or outside, or Escape, closes it without
 * a report. close animates to the collapsed look, then removes the view after a further delay.
 */
#include "ui/menus/MenuDropDown_2.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "ui/menus/OverlayTouch.h"

#include <algorithm>

namespace qm {

namespace {

// One entry: its text inset from the row's sides.
class MenuRow : public View {
protected:
    void layoutSubviews() override
    {
        Rect b = bounds();
        // Each child is inset 14 on both sides: a 200-wide row gives a label 172 wide at x 14.
        for (auto& child : subviews())
            child->setFrame({14, 0, std::max(0.0, b.width() - 28), b.height()});
    }
};

} // namespace

void MenuDropDown_2::show(View& host, View& source, std::vector<std::string> entries)
{
    srcV = source.weak_from_this();
    entries_ = std::move(entries);
    host.addSubview(shared_from_this());
    setFrame(placement()); // drawing needs a size
}

Rect MenuDropDown_2::placement() const
{
    auto source = srcV.lock();
    // With the source gone or no superview yet, the current frame is kept.
    if (!source || !superview())
        return frame();
    Rect src = source->convert(source->bounds(), superview());
    double height = entries_.size() * kRowHeight;
    // src.maxX() − src.width() is the source's left edge. Example: a source at x 20, 150 wide,
    // with its bottom at 100, and 3 entries gives {20, 106, 150, 120}.
    return {src.maxX() - src.width(), src.maxY() + kGap, src.width(), height};
}

void MenuDropDown_2::draw(const Rect& rect)
{
    (void)rect;
    // draw can run many times; `didLoad` limits the build to the first.
    if (didLoad)
        return;
    didLoad = true;
    layer().setCornerRadius(12);
    layer().setContinuousCorners(true);
    setClipsToBounds(true);
    blur = std::make_shared<BlurView>(BlurStyle::Regular);
    addSubview(blur);
    stack = std::make_shared<StackView>();
    stack->setAxis(StackView::Axis::Vertical);
    // FillEqually gives every row the same share of the height, which placement sets to 40 per
    // entry.
    stack->setDistribution(StackView::Distribution::FillEqually);
    addSubview(stack);
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& text : entries_) {
        auto row = std::make_shared<MenuRow>();
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(Font::system(14, Font::Weight::Medium));
        label->setTextColor(paletteColor("Label"));
        label->setUserInteractionEnabled(false);
        row->addSubview(label);
        // The recognizer captures a weak reference, because the menu owns its rows.
        row->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<MenuDropDown_2>(weak.lock()))
                self->tap(g);
        }));
        stack->addArrangedSubview(row);
        buttons.push_back(row);
    }
    // The source may have moved since show, so the placement is recomputed.
    setFrame(placement());
    // Called directly now that `didLoad` is true, so the blur and the stack have frames before the
    // collapsed look is applied.
    layoutSubviews();
    View::performWithoutAnimation([&] { collapse(); });
    animateOverlaySpring(kSpringDuration, [&] {
        setTransform({});
        setAlpha(1);
    });
}

void MenuDropDown_2::layoutSubviews()
{
    // Before the first draw, the blur and the stack do not exist.
    if (!didLoad)
        return;
    Rect b = bounds();
    blur->setFrame(b);
    stack->setFrame(b);
}

void MenuDropDown_2::collapse()
{
    // The same look serves as the opening start state and the closing end state.
    setTransform(shrunkTransform(0, -10));
    setAlpha(0);
}

void MenuDropDown_2::close()
{
    closing_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    animateOverlaySpring(kSpringDuration, [this] { collapse(); }, [weak](bool) {
        // Removal comes kRemoveDelay after the animation ends, and only if the menu still exists.
        RunLoop::main().asyncAfter(kRemoveDelay, [weak] {
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
    });
}

void MenuDropDown_2::tap(GestureRecognizer& recognizer)
{
    auto it = std::find_if(buttons.begin(), buttons.end(),
                           [&](const auto& row) { return row.get() == recognizer.view(); });
    // An unknown view, or a tap while already closing, reports nothing.
    if (it == buttons.end() || closing_)
        return;
    // The animation starts before the index is reported, so `completion` runs while the list
    // shrinks.
    close();
    if (completion)
        completion(int(it - buttons.begin()));
}

bool MenuDropDown_2::pointInside(Point, const Event*)
{
    return true; // answers for the whole host while open
}

std::shared_ptr<View> MenuDropDown_2::hitTest(Point point, const Event* event)
{
    // Until the first draw, touches pass through to whatever lies beneath.
    if (!didLoad || isHidden() || !isUserInteractionEnabled())
        return nullptr;
    auto source = srcV.lock();
    switch (classifyOverlayTouch(*this, stack.get(), source.get(), point, event)) {
    case OverlayTouch::Body:
        // The point is handed to the stack in its own coordinates, skipping this view's transform.
        return stack->hitTest(stack->convertFrom(point, this), event);
    case OverlayTouch::Source:
        if (!closing_)
            close();
        return shared_from_this();
    case OverlayTouch::Outside:
        // This path never calls `completion`, so the owner hears nothing when the list is
        // dismissed.
        if (event && !closing_)
            close();
        return nullptr;
    }
    return nullptr;
}

bool MenuDropDown_2::performKeyCommand(const KeyChord& chord)
{
    return closeOnEscape(chord, closing_, [this] { close(); });
}

} // namespace qm
