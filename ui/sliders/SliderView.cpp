/*
 * Implements a pop-over slider that present builds inside a container above a source view: a
 * rounded, optionally blurred box with a dim full-length stroke, a bright stroke up to the current
 * percent and a round knob with a pan recogniser. Dragging the knob redraws the strokes through
 * setPercent and hands the fraction to the change callback, between the begin and end callbacks.
 * The first touch outside the box starts closing, which animates the box out and removes the view
 * after the same duration.
 */
#include "ui/sliders/SliderView.h"

#include "ui/menus/OverlayTouch.h"

#include "platform/views/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/BlurView.h"
#include "platform/views/Gestures.h"

#include <algorithm>
#include <numbers>

namespace qm {

namespace {

constexpr double kBodyHeight = 50;
constexpr double kTrackY = 25;
constexpr double kStroke = 4;
constexpr double kWindowMargin = 10;

// `frame` (in `container`'s coordinates) moved as little as needed to stay kWindowMargin
// inside the window; the top-left margin wins when it is too large to fit.
Rect keptInsideWindow(const View& container, Rect frame)
{
    const Window* window = container.window();
    if (!window)
        return frame;
    Rect area = container.convertFrom(window->bounds(), window)
                    .inset({kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin});
    // Example: an area from x 10 to 310 and an 80-wide frame at x 290 give min(290, 230) = 230,
    // then max(10, 230) = 230.
    double x = std::max(area.minX(), std::min(frame.x(), area.maxX() - frame.width()));
    double y = std::max(area.minY(), std::min(frame.y(), area.maxY() - frame.height()));
    return {x, y, frame.width(), frame.height()};
}

// Shrunk to 0.8 with the given corner of `size` held where it was.
AffineTransform pinnedShrink(Size size, double signX, double signY)
{
    // The shift is 0.1 × size, half of the 20% the scale removes: a 300-wide box shrinks by 60 and
    // moves 30.
    return AffineTransform::scale(0.8, 0.8).concat(
        AffineTransform::translation(signX * 0.1 * size.width, signY * 0.1 * size.height));
}

// The outline of a stroke with rounded ends from (x0, y) to (x1, y).
PathRef strokeOutline(double x0, double x1, double y)
{
    return makePath(BezierPath::capsule(Point{x0, y}, Point{x1, y}, kStroke / 2));
}

} // namespace

SliderView::SliderView()
    : blur(std::make_shared<BlurView>(BlurStyle::Prominent)), backPro(std::make_shared<ShapeLayer>()),
      forPro(std::make_shared<ShapeLayer>())
{
}

SliderView::~SliderView() = default;

void SliderView::present(View& container, const std::shared_ptr<View>& source, bool horizontal, bool withBlur,
                         std::function<void(double)> change, std::function<void()> beginCallback, double offset,
                         double length, double initial, std::function<void(double)> endCallback)
{
    if (superview() != &container)
        container.addSubview(shared_from_this());
    length = std::max(0.0, length);
    const Rect r = source ? source->convert(source->bounds(), &container) : Rect{};
    View::performWithoutAnimation([&] {
        setTransform({});
        // The body is length + 50 wide and centred on the source horizontally. Example: length 200
        // gives width 250 and y = source top − 150 − offset, so its centre is 125 + offset above
        // the source; turned upright, the half-length of 125 puts the lower end offset above the
        // source.
        Rect frame{r.midX() - (length + 50) / 2, r.minY() - (length + 100) / 2 - offset, length + 50, kBodyHeight};
        // Flat, the upright slider's placement can leave the window near its edges.
        setFrame(horizontal ? keptInsideWindow(container, frame) : frame);
        back->setFrame(bounds());
        back->layer().setCornerRadius(14);
        back->setClipsToBounds(true);
        setUserInteractionEnabled(true);
        addSubview(back);

        // Upright: turned about the centre, so the lower end sits `offset` above the source.
        if (!horizontal)
            setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
        isHoz = horizontal;
        sourceV = source;

        if (withBlur) {
            blur->setFrame(back->bounds());
            back->addSubview(blur);
        }
        back->layer().addSublayer(backPro);
        back->layer().addSublayer(forPro);
        backPro->setFrame(back->bounds());
        forPro->setFrame(back->bounds());
        backPro->setFillColor(Color::white(1, 0.15));
        forPro->setFillColor(Color::white(1));
        // progress stays invisible and takes no touches; its width is the track length the other
        // methods read, and y 23 with the 4-point stroke centres it on kTrackY.
        progress->setFrame({kInset, 23, length, kStroke});
        progress->setAlpha(0);
        progress->setUserInteractionEnabled(false);
        back->addSubview(progress);

        completion = std::move(change);
        beginC = std::move(beginCallback);
        endC = std::move(endCallback);

        drager->setFrame({5, 5, kKnobSize, kKnobSize});
        auto disc = std::make_shared<ShapeLayer>();
        disc->setFrame(drager->bounds());
        disc->setPath(makePath(BezierPath::circle({20, 20}, 12)));
        disc->setFillColor(Color::white(1));
        disc->setShadowColor(Color::black());
        disc->setShadowOpacity(0.25);
        disc->setShadowRadius(4);
        disc->setShadowOffset({0, 1});
        auto dot = std::make_shared<ShapeLayer>();
        dot->setFrame(drager->bounds());
        dot->setPath(makePath(BezierPath::circle({20, 20}, 3)));
        dot->setFillColor(Color::white(1));
        drager->layer().addSublayer(disc);
        drager->layer().addSublayer(dot);
        drager->addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
            [this](GestureRecognizer& g) { dragValue(static_cast<PanGestureRecognizer&>(g)); }));
        back->addSubview(drager);
        back->bringSubviewToFront(drager.get()); // above the track's shape layers

        // Example: length 200 and initial 0.25 draw the bright stroke 50 points long and move the
        // knob 50 points right of its x of 5.
        setPercent(initial);
        drager->setFrame(drager->frame().offsetBy(progress->bounds().size.width * initial, 0));

        // Everything above is set without animation, ending shrunk and transparent, so the
        // ease-out animation below grows and fades the box in from that state.
        back->setTransform(pinnedShrink(back->bounds().size, +1, -1));
        back->setAlpha(0);
    });
    AnimationOptions easeOut;
    easeOut.curve = AnimationOptions::Curve::EaseOut;
    View::animate(kAnimationDuration, 0, 1.0, 0, easeOut, [this] {
        back->setTransform({});
        back->setAlpha(1);
    });
}

void SliderView::setPercent(double x)
{
    percent = x;
    const double length = progress->bounds().size.width;
    backPro->setPath(strokeOutline(kInset, kInset + length, kTrackY));
    forPro->setPath(strokeOutline(kInset, kInset + length * x, kTrackY));
}

void SliderView::dragValue(PanGestureRecognizer& pan)
{
    // Without a change callback every phase is ignored, begin and end callbacks included.
    if (!completion)
        return;
    using S = GestureRecognizer::State;
    const double length = progress->bounds().size.width;
    switch (pan.state()) {
    case S::Began:
        // begin is the knob's travel in points at the start; each change adds the finger's
        // movement to it.
        begin = percent * length;
        if (beginC)
            beginC();
        break;
    case S::Changed: {
        // Example: begin 50 on a 200-point track and a 30-point drag give c = 80, the knob at x 85
        // and percent 0.4.
        const double c = std::clamp(begin + pan.translation(this).x, 0.0, length);
        drager->setFrame({5 + c, 5, kKnobSize, kKnobSize});
        setPercent(length > 0 ? c / length : 0);
        completion(percent);
        break;
    }
    case S::Ended:
    case S::Cancelled:
        if (endC)
            endC(percent);
        break;
    default: break;
    }
}

void SliderView::collapse()
{
    back->setTransform(pinnedShrink(back->bounds().size, +1, -1));
    back->setAlpha(0);
}

void SliderView::startClosing()
{
    // closing_ makes later touches skip the box in hitTest and keeps this from running twice.
    closing_ = true;
    AnimationOptions easeOut;
    easeOut.curve = AnimationOptions::Curve::EaseOut;
    View::animate(kAnimationDuration, 0, 1.0, 0, easeOut, [this] { collapse(); });
    std::weak_ptr<View> weak = weak_from_this();
    // Removal waits for the animation's length; if the view is gone by then, nothing happens.
    RunLoop::main().asyncAfter(kAnimationDuration, [weak] {
        if (auto self = weak.lock())
            self->removeFromSuperview();
    });
}

// Claiming every point lets hitTest see touches outside the box, so it can close on them.
bool SliderView::pointInside(Point, const Event*) { return true; }

std::shared_ptr<View> SliderView::hitTest(Point point, const Event* event)
{
    if (!isUserInteractionEnabled() || isHidden() || alpha() <= 0.01)
        return nullptr;
    // While open, a touch in the box goes to whatever is under it there, or to the view itself, so
    // it does not fall through.
    if (!closing_ && back->frame().contains(point)) {
        auto hit = back->hitTest(back->convertFrom(point, this), event);
        return hit ? hit : shared_from_this();
    }
    // Probes without a touch (the wheel looking for a scroll view) do not close it.
    if (!event)
        return nullptr;
    // The closing touch still gets a target: on the source row it is swallowed so the row does not
    // receive it; any other touch goes on to the views below.
    if (!closing_)
        startClosing();
    if (auto source = sourceV.lock())
        if (source->window() == window() && source->bounds().contains(convert(point, source.get())))
            return shared_from_this();
    return nullptr;
}

bool SliderView::performKeyCommand(const KeyChord& chord)
{
    // Passes the closing flag and the close routine to closeOnEscape and returns its answer.
    return closeOnEscape(chord, closing_, [this] { startClosing(); });
}

} // namespace qm
