/*
 * Shows a popover with a wrapping title over a gradient slider, with an arrow pointing at the
 * source row below it. showSliderPopover adds the popover to the host, stores the source and
 * onDismiss, runs setUp, and returns the slider for the caller to use. setUp styles the views
 * once. If the source's view controller is loaded, it sizes and places the popover, then animates
 * it in from the shrunken look. Touches outside the box and Escape start closing, which runs
 * onDismiss once and removes the view when the animation ends.
 */
#include "ui/sliders/DiscoverSlider.h"

#include "ui/menus/OverlayTouch.h"

#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/BlurView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "ui/sliders/SliderGradient.h"

#include <algorithm>

namespace qm {

namespace {

// Shrunk to 0.8 with the bottom-left corner of `size` held where it was.
AffineTransform shrunkToBottomLeft(Size size)
{
    // Example: a 300 by 120 popover is scaled to 0.8 and shifted by (−30, +12).
    return AffineTransform::scale(0.8, 0.8).concat(AffineTransform::translation(-0.1 * size.width, 0.1 * size.height));
}

AnimationOptions easeOut()
{
    AnimationOptions o;
    o.curve = AnimationOptions::Curve::EaseOut;
    return o;
}

} // namespace

DiscoverSlider::DiscoverSlider()
    : visual(std::make_shared<BlurView>(BlurStyle::Regular)), arrow(std::make_shared<ImageView>(iconNamed("ArrowDrop"))),
      label(std::make_shared<Label>()), slider(std::make_shared<SliderGradient>())
{
    // Zero lines means the title wraps freely; place and layoutSubviews measure its height for the
    // width.
    label->setNumberOfLines(0);
    slider->setTrackHeight(4);
    slider->setThumbSize(22);
    slider->setThumbCenterSize(6);
    slider->setThumbCenterColor(paletteColor("Block"));
    slider->setThumb1st(paletteColor("Gradient_1"));
    slider->setThumb2st(paletteColor("Gradient_2"));
    slider->setTrackActive1st(paletteColor("Gradient_1"));
    slider->setTrackActive2st(paletteColor("Gradient_2"));
    slider->setTrackBackColor(paletteColor("Gray5"));
}

DiscoverSlider::~DiscoverSlider() = default;

std::shared_ptr<SliderGradient> showSliderPopover(const std::shared_ptr<View>& source, const std::string& title,
                                                  std::function<void()> onDismiss, View& host)
{
    auto popover = std::make_shared<DiscoverSlider>();
    // The popover joins the host before setUp, because place needs a superview.
    host.addSubview(popover);
    popover->view = source;
    popover->onDismiss = std::move(onDismiss);
    popover->setUp(title);
    // The host's subview list keeps the popover alive; the caller only keeps the slider.
    return popover->slider;
}

void DiscoverSlider::setUp(const std::string& title)
{
    // A second setUp changes nothing, not even the title.
    if (didLoad_)
        return;
    didLoad_ = true;
    addSubview(box);
    addSubview(arrow);
    box->addSubview(label);
    box->addSubview(slider);
    box->setBackgroundColor(paletteColor("Block 2"));
    arrow->setRenderingMode(RenderingMode::Template);
    arrow->setTintColor(paletteColor("Block 2"));
    arrow->setContentMode(ContentMode::ScaleToFill);
    arrow->setUserInteractionEnabled(false);
    box->layer().setCornerRadius(12);
    box->layer().setContinuousCorners(true);
    label->setText(title);
    label->setFont(Font::system(10, Font::Weight::Medium));
    label->setTextColor(paletteColor("Gray50"));
    label->setUserInteractionEnabled(false);

    auto source = view.lock();
    ViewController* owner = source ? owningViewController(source.get()) : nullptr;
    // Without a loaded owner the popover stays unplaced: `placed_` remains false, so
    // layoutSubviews does nothing and no opening animation runs.
    if (!owner || !owner->isViewLoaded())
        return;
    // The width is kMaxWidth, or the owner view's width less kMargin on each side when that is
    // smaller.
    width_ = std::min(kMaxWidth, owner->view()->bounds().size.width - 2 * kMargin);
    placed_ = true;
    // Placement, layout and the start state happen without animation, so only the grow to identity
    // and full opacity is animated.
    View::performWithoutAnimation([this] {
        place();
        layoutIfNeeded();
        setTransform(shrunkToBottomLeft(bounds().size));
        setAlpha(0);
    });
    View::animate(kAnimationDuration, 0, 1.0, 0, easeOut(), [this] {
        setTransform({});
        setAlpha(1);
    });
}

// Centred over the row where the host's margins allow; its bottom reaches into the row.
void DiscoverSlider::place()
{
    auto source = view.lock();
    View* host = superview();
    if (!source || !host)
        return;
    const double w = std::max(0.0, width_);
    const double labelHeight = label->sizeThatFits({std::max(0.0, w - 2 * kLabelInset), 0}).height;
    // The height stacks the top inset, the measured title, the slider and the arrow strip.
    const double h = kLabelInset + labelHeight + kSliderHeight + kArrowHeight;
    const Rect row = source->convert(source->bounds(), host);
    const double hostWidth = host->bounds().size.width;
    double x = row.midX() - w / 2;
    // Kept between the host's margins; when w is wider than that space, the max wins and the left
    // margin holds.
    x = std::max(host->bounds().x() + kMargin, std::min(x, host->bounds().x() + hostWidth - kMargin - w));
    // The bottom sits kMargin below the row's top edge.
    const double bottom = row.minY() + kMargin;
    // Bounds and centre, so a running transform does not skew the placement.
    setBounds({0, 0, w, h});
    setCenter({x + w / 2, bottom - h / 2});
    setNeedsLayout();
}

void DiscoverSlider::layoutSubviews()
{
    if (!placed_)
        return;
    const Size s = bounds().size;
    auto source = view.lock();
    double arrowMid = s.width / 2;
    if (source && superview()) {
        const Rect row = source->convert(source->bounds(), superview());
        // The arrow's centre in own coordinates, by model geometry without the transform.
        arrowMid = row.midX() - (center().x - s.width / 2);
    }
    arrow->setFrame({arrowMid - kArrowWidth / 2, s.height - kArrowHeight, kArrowWidth, kArrowHeight});
    // The box takes everything above the arrow strip; the label and the slider sit inside it.
    box->setFrame({0, 0, s.width, s.height - kArrowHeight});
    const double inner = std::max(0.0, s.width - 2 * kLabelInset);
    const double labelHeight = label->sizeThatFits({inner, 0}).height;
    label->setFrame({kLabelInset, kLabelInset, inner, labelHeight});
    slider->setFrame({kSliderInset, kLabelInset + labelHeight, std::max(0.0, s.width - 2 * kSliderInset), kSliderHeight});
}

void DiscoverSlider::collapse()
{
    setTransform(shrunkToBottomLeft(bounds().size));
    setAlpha(0);
}

void DiscoverSlider::startClosing()
{
    // Set first so that hitTest stops routing touches into the box while it shrinks.
    closing_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kAnimationDuration, 0, 1.0, 0, easeOut(),
        [this] {
            collapse();
            // Moved out and cleared, so onDismiss runs once, as closing starts rather than after
            // it ends.
            if (auto dismiss = std::move(onDismiss)) {
                onDismiss = nullptr;
                dismiss();
            }
        },
        [weak](bool) {
            // Removed after the animation ends, if it still exists.
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
}

bool DiscoverSlider::pointInside(Point, const Event*) { return true; }

std::shared_ptr<View> DiscoverSlider::hitTest(Point point, const Event* event)
{
    if (!isUserInteractionEnabled() || isHidden())
        return nullptr;
    // A touch on the box's own background returns the popover, so it does not fall through to the
    // row underneath.
    if (!closing_ && box->frame().contains(point)) {
        auto hit = box->hitTest(box->convertFrom(point, this), event);
        return hit ? hit : shared_from_this();
    }
    // Probes without a touch (the wheel looking for a scroll view) do not close it.
    if (!event)
        return nullptr;
    // Any real touch outside the box starts closing, once.
    if (!closing_)
        startClosing();
    // Also while it shrinks, as the drop-downs and the pop-up slider do: a touch on the
    // row that opened it must not open it again.
    if (auto source = view.lock())
        if (source->window() == window() && source->bounds().contains(convert(point, source.get())))
            return shared_from_this();
    return nullptr;
}

bool DiscoverSlider::performKeyCommand(const KeyChord& chord)
{
    return closeOnEscape(chord, closing_, [this] { startClosing(); });
}

} // namespace qm
