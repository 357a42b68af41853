/*
 * Draws glowing dots that rise and fade. On its first draw the view scatters six dots at random
 * heights, then a release loop adds two dots from below every 0.4–1.4 s while the view is in a
 * window. Each dot is a 50-point gradient layer masked by the blurred white shadow of an unfilled
 * circle. It moves through ten jittered key points, fades, and is removed after kLifetime.
 * didLoad_ makes the start happen once, and releasing_ records whether a release chain is pending
 * so didMoveToWindow starts at most one.
 */
#include "ui/anims/DotsTheAnimation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/Window.h"

namespace qm {

namespace {

constexpr int kStartDots = 6;
constexpr int kDotsPerRelease = 2;
constexpr double kEdge = 20;       // no dot starts closer to the sides
constexpr double kDotBox = 50;     // side of a dot's gradient square
constexpr double kBelow = 1.2;     // start height as a factor of the view's height
// Key point heights as multiples of the start height. For a 500-point view the start is 600, so
// the dot runs from y 720 through 0 to -360, above the top.
constexpr double kFactors[] = {1.2, 1.0, 0.8, 0.6, 0.4, 0.2, 0, -0.2, -0.4, -0.6};

} // namespace

DotsTheAnimation::DotsTheAnimation() = default;

DotsTheAnimation::DotsTheAnimation(const Rect& frame) : View(frame) {}

void DotsTheAnimation::setFirstColor(Color c)
{
    firstColor_ = c;
    // Only gradientColors changes, so dots already on screen keep their colours.
    gradientColors[0] = c;
}

void DotsTheAnimation::setSecondColor(Color c)
{
    secondColor_ = c;
    gradientColors[1] = c;
}

void DotsTheAnimation::draw(const Rect&)
{
    if (didLoad_)
        return;
    didLoad_ = true;
    for (int i = 0; i < kStartDots; ++i)
        releaseDot(true);
    // Set before the loop so a window change during the first release does not start a second
    // chain.
    releasing_ = true;
    releaseLoop();
}

void DotsTheAnimation::didMoveToWindow()
{
    if (window() && didLoad_ && !releasing_) {
        releasing_ = true;
        releaseLoop();
    }
}

void DotsTheAnimation::releaseLoop()
{
    // Clearing releasing_ lets didMoveToWindow restart the loop later.
    if (!window()) {
        // Nothing would see the dots; resume when shown again.
        releasing_ = false;
        return;
    }
    for (int i = 0; i < kDotsPerRelease; ++i)
        releaseDot(false);
    // The weak pointer lets a destroyed view end the chain instead of being kept alive by it.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().asyncAfter(random_.halfOpen(TIMEINTERVAL_RANGE.lower, TIMEINTERVAL_RANGE.upper), [weak] {
        if (auto self = std::static_pointer_cast<DotsTheAnimation>(weak.lock()))
            self->releaseLoop();
    });
}

std::shared_ptr<GradientLayer> DotsTheAnimation::releaseDot(bool randomHeight)
{
    const Size area = bounds().size;
    // A view narrower than 40 points returns before any random draw, so the draw order of later
    // dots is unchanged.
    if (area.width < 2 * kEdge)
        return nullptr;
    const double ground = randomHeight ? random_.closed(0, kBelow * area.height) : kBelow * area.height;
    const double x0 = random_.closed(kEdge, area.width - kEdge);
    const double radius = random_.halfOpen(SIZE_RANGE.lower, SIZE_RANGE.upper);

    auto dot = std::make_shared<GradientLayer>();
    dot->setColors(gradientColors);
    dot->setStartPoint({0, 0});
    dot->setEndPoint({1, 0});
    dot->setFrame({x0 - radius, ground - radius, kDotBox, kDotBox});
    layer().addSublayer(dot);

    // Only the blurred shadow of an unfilled disc lets the gradient through.
    auto mask = std::make_shared<ShapeLayer>();
    mask->setFillColor(std::nullopt);
    dot->addSublayer(mask);
    dot->setMask(mask);
    // Centres the circle inside the box. For radius 10, c is 20 and the circle spans 10 to 30.
    const double c = (kDotBox - radius) / 2;
    path_.append(BezierPath::circle({c, c}, radius));
    mask->setShadowPath(makePath(path_));
    path_.removeAllPoints();
    const double scale = window() ? window()->scale() : 2;
    mask->setShadowColor(Color::white());
    // The blur radius is divided by the scale. For a 15-pixel draw on a scale-2 window, or with no
    // window, the radius is 7.5.
    mask->setShadowRadius(random_.halfOpen(BLUR_RANGE.lower, BLUR_RANGE.upper) / scale);
    mask->setShadowOffset({0, 0});
    mask->setShadowOpacity(1);

    auto rise = std::make_shared<KeyframeAnimation>("position");
    for (double f : kFactors) {
        const double x = x0 - random_.closed(-DELTA, DELTA);
        const double y = random_.closed(f * ground - DELTA, f * ground + DELTA);
        rise->values.push_back(Point{x, y});
    }
    // Ten points over the whole rise, evenly spaced.
    for (size_t i = 0; i < rise->values.size(); ++i)
        rise->keyTimes.push_back(double(i) / double(rise->values.size() - 1));
    rise->duration = kTravel;
    rise->calculationMode = KeyframeAnimation::CalculationMode::Cubic;

    auto fade = std::make_shared<KeyframeAnimation>("opacity");
    fade->values = {1.0, 0.0, 0.0};
    fade->keyTimes = {0, 0.7, 1};
    fade->duration = kLifetime;

    auto group = std::make_shared<AnimationGroup>();
    group->animations = {rise, fade};
    group->duration = kTravel;
    dot->addAnimation(group);

    // The closure holds the dot, so it is removed on time even if the view is gone.
    RunLoop::main().asyncAfter(kLifetime, [dot] {
        dot->removeAllAnimations();
        dot->removeFromSuperlayer();
    });
    return dot;
}

} // namespace qm
