/*
 * Holds what both anchored drop-down lists share. load builds the body, the scrolling stack and
 * the arrow once, then lets the subclass build its rows. open adds the list to the host and builds
 * it. It places the body so that its bottom sits at the subclass's offset from the source's top,
 * with the width and height capped. It records where the arrow points and springs the list open
 * from its collapsed look. A row tap, a touch on the source or outside, or Escape goes through
 * close. close reports the choice at once and removes the list after its collapse animation.
 */
#include "ui/menus/AnchoredDrop.h"

#include "platform/graphics/Icons.h"
#include "platform/views/Gestures.h"
#include "platform/views/Window.h"
#include "ui/menus/OverlayTouch.h"

#include <algorithm>

namespace qm {

AnchoredDrop::AnchoredDrop()
{
    layer().setCornerRadius(kCornerRadius);
    layer().setContinuousCorners(true);
}

void AnchoredDrop::load()
{
    // Called from both draw and open, so the parts are built only once.
    if (didLoad)
        return;
    didLoad = true;
    block = std::make_shared<View>();
    addSubview(block);
    scroll = std::make_shared<ScrollView>();
    scroll->showsVerticalScrollIndicator = false;
    scroll->showsHorizontalScrollIndicator = false;
    scroll->setClipsToBounds(true);
    block->addSubview(scroll);
    stack = std::make_shared<StackView>();
    stack->setAxis(StackView::Axis::Vertical);
    stack->setDistribution(StackView::Distribution::FillEqually);
    scroll->addSubview(stack);
    arrow = std::make_shared<ImageView>(iconNamed("ArrowDrop", arrowScale()));
    arrow->setRenderingMode(RenderingMode::Template);
    arrow->setContentMode(ContentMode::ScaleToFill);
    arrow->setUserInteractionEnabled(false);
    addSubview(arrow);
    build();
}

void AnchoredDrop::draw(const Rect& rect)
{
    (void)rect;
    load();
}

double AnchoredDrop::arrowScale() const
{
    // Outside a window the arrow icon is loaded at scale 2.
    return window() ? window()->scale() : 2.0;
}

double AnchoredDrop::rowsHeight(double rowHeight) const
{
    if (buttons.empty())
        return 0;
    double n = double(buttons.size());
    // n rows have n - 1 gaps. For example, 4 rows of 44 with spacing 8 give 176 + 24 = 200.
    return n * rowHeight + (n - 1) * (stack ? stack->spacing() : 0);
}

void AnchoredDrop::attachTap(View& row)
{
    std::weak_ptr<View> weak = weak_from_this();
    // Only a weak reference is held, so rows do not keep the list alive.
    row.addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<AnchoredDrop>(weak.lock()))
            self->tap(g);
    }));
}

void AnchoredDrop::open(View& host)
{
    // Added before load, so build already sees the host's window and its scale.
    host.addSubview(shared_from_this());
    load();

    // Centred on the source unless that would cross the margins; the height cap keeps the
    // list clear of the status bar whatever the natural height.
    Rect hostBounds = host.bounds();
    Rect src;
    // Without a live source, src stays an empty rectangle at the origin.
    if (auto source = view.lock())
        src = source->convert(source->bounds(), &host);
    double maxWidth = std::max(0.0, hostBounds.width() - 2 * kEdgeMargin);
    Size natural = naturalSize(maxWidth);
    double width = std::clamp(natural.width, 0.0, maxWidth);
    double bottom = src.minY() + bottomFromSourceTop();
    // A source low in a scrolled page can put the body's bottom past the window: the
    // body then ends at the window's safe bottom and the cap counts from there.
    if (const Window* w = host.window()) {
        Rect visible = host.convertFrom(w->bounds().inset(w->windowSafeAreaInsets()), w);
        bottom = std::min(bottom, visible.maxY());
    }
    // The smaller of two limits: the room between the source's top and the safe top plus the
    // clearance, and the room between the safe top and the body's bottom. For example, with the
    // source at 600, safe top 47, bottom 590 and host top 0, the limits are 453 and 543, and 453
    // wins.
    double maxHeight = std::max(
        0.0, std::min(src.minY() - host.safeAreaInsets().top - kSafeTopClearance,
                      bottom - (hostBounds.minY() + host.safeAreaInsets().top)));
    double height = std::min(natural.height, maxHeight);
    double x = src.midX() - width / 2;
    x = std::max(x, hostBounds.minX() + kEdgeMargin);
    // The trailing clamp comes last, so a list at full width starts at the leading margin.
    x = std::min(x, hostBounds.maxX() - kEdgeMargin - width);
    // Clears any leftover collapse transform before bounds and centre are set.
    setTransform({});
    setBounds({0, 0, width, height});
    setCenter({x + width / 2, bottom - height / 2});
    // For example, a source centred at 200 with the list starting at 120 puts the arrow at 80.
    arrowCenterX_ = src.midX() - x;
    layoutSubviews();

    View::performWithoutAnimation([&] {
        collapse();
    });
    animateOverlaySpring(kSpringDuration, [&] {
        setTransform({});
        setAlpha(1);
    });
}

void AnchoredDrop::layoutSubviews()
{
    if (!didLoad)
        return;
    Rect b = bounds();
    block->setFrame(b);
    // The arrow hangs below the body's bottom edge, outside the bounds.
    arrow->setFrame({arrowCenterX_ - kArrowWidth / 2, b.height(), kArrowWidth, kArrowHeight});
    layoutBody();
}

void AnchoredDrop::collapse()
{
    Rect b = bounds();
    // The shrink is towards the bottom-left corner.
    setTransform(shrunkTransform(-0.1 * b.width(), 0.1 * b.height()));
    setAlpha(0);
}

void AnchoredDrop::close(int index)
{
    closing_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    animateOverlaySpring(kSpringDuration, [this] { collapse(); }, [weak](bool) {
        if (auto self = weak.lock())
            self->removeFromSuperview();
    });
    // The choice is reported at once, before the collapse animation ends.
    if (completion)
        completion(index);
}

void AnchoredDrop::tap(GestureRecognizer& recognizer)
{
    auto it = std::find_if(buttons.begin(), buttons.end(),
                           [&](const auto& row) { return row.get() == recognizer.view(); });
    // Rows no longer listed and taps during closing are ignored.
    if (it == buttons.end() || closing_)
        return;
    pressFeedback(**it);
    close(int(it - buttons.begin()));
}

bool AnchoredDrop::pointInside(Point, const Event*)
{
    return true; // the list answers for the whole host while it is open
}

std::shared_ptr<View> AnchoredDrop::hitTest(Point point, const Event* event)
{
    if (!didLoad || isHidden() || !isUserInteractionEnabled())
        return nullptr;
    auto source = view.lock();
    switch (classifyOverlayTouch(*this, block.get(), source.get(), point, event)) {
    case OverlayTouch::Body:
        return block->hitTest(block->convertFrom(point, this), event);
    case OverlayTouch::Source:
        if (!closing_)
            close(-1);
        // The touch is swallowed, so the source is not pressed again.
        return shared_from_this(); // the touch that closes the list must not press the source again
    case OverlayTouch::Outside:
        if (event && !closing_)
            close(-1);
        // The touch goes on to the views below; a hit test without an event closes nothing.
        return nullptr;
    }
    return nullptr;
}

bool AnchoredDrop::performKeyCommand(const KeyChord& chord)
{
    return closeOnEscape(chord, closing_, [this] { close(-1); });
}

} // namespace qm
