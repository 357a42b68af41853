/*
 * Draws a glow as the shadow of a shape layer inside the box's mask view, so the box shows only
 * where that shadow lies. The first draw builds the mask. shapeGlow lays the shadow path for the
 * current size and starts the lap. layoutSubviews rebuilds both when the size changes, and update
 * applies isAnimationEnable.
 */
#include "compose/onboarding/OnBoardingSearch.h"

#include "platform/animation/Animation.h"
#include "platform/graphics/BezierPath.h"

namespace qm {

OnBoardingSearch::OnBoardingSearch() = default;
OnBoardingSearch::~OnBoardingSearch() = default;

void OnBoardingSearch::draw(const Rect& rect)
{
    BoxGradient::draw(rect);
    if (glowLoaded_)
        return;
    glowLoaded_ = true;
    const Rect b = bounds();
    // Makes the mask kMaskGrowth times the box's size, so a 200 x 50 box gets a 220 x 55 mask.
    _mask->setFrame({0, 0, kMaskGrowth * b.size.width, kMaskGrowth * b.size.height});
    _mask->setBackgroundColor(Color::clear());
    setMaskView(_mask);
    _mask->layer().addSublayer(shape);
    shape->setShadowColor(Color::rgb(1, 0, 0));
    shape->setShadowOffset({0, 0});
    shape->setShadowRadius(kGlowRadius);
    shape->setShadowOpacity(1);
    shapeGlow();
    update();
}

void OnBoardingSearch::shapeGlow()
{
    const Rect b = bounds();
    glowSize_ = b.size;
    // A rounded diamond through the middles of the four edges.
    const double midX = b.midX(), midY = b.midY(), maxX = b.maxX(), maxY = b.maxY();
    auto path = std::make_shared<BezierPath>();
    path->moveTo({0, midY});
    path->curveTo({midX, 0}, {0, 20}, {maxX - 20, 0});
    path->curveTo({maxX, midY}, {maxX, 20}, {maxX, maxY - 20});
    path->curveTo({midX, maxY}, {maxX - 20, maxY}, {20, maxY});
    path->curveTo({0, midY}, {0, maxY - 20}, {0, 20});
    path->close();
    shape->setShadowPath(path);
    // When animated, the shape starts at the first keyframe, shifted up and left by half the box;
    // when still, it sits on the box.
    shape->setPosition(isAnimationEnable ? Point{-midX, -midY} : Point{0, 0});
    startGlow();
}

void OnBoardingSearch::startGlow()
{
    const Rect b = bounds();
    const double midX = b.midX(), midY = b.midY();
    auto glow = std::make_shared<KeyframeAnimation>("position");
    glow->values = {Point{-midX, -midY}, Point{midX, -midY}, Point{midX, midY}, Point{-midX, midY}, Point{-midX, -midY}};
    // The glow goes round four points and back once per kLap, kLaps times over. Horizontal moves
    // take 0.32 of a lap each and vertical moves take 0.18.
    glow->keyTimes = {0, 0.32, 0.5, 0.82, 1};
    glow->calculationMode = KeyframeAnimation::CalculationMode::Cubic;
    glow->duration = kLap;
    glow->repeatCount = kLaps;
    shape->addAnimation(glow, kGlowKey);
}

void OnBoardingSearch::update()
{
    if (!glowLoaded_)
        return; // the first drawing applies the current state
    if (auto glow = shape->animation(kGlowKey))
        glow->speed = isAnimationEnable ? 1 : 0;
    // When the glow is off, an opaque mask background lets the whole box show.
    _mask->setBackgroundColor(isAnimationEnable ? Color::clear() : Color::rgb(1, 0, 0));
    if (!isAnimationEnable)
        shape->setPosition({0, 0});
}

void OnBoardingSearch::layoutSubviews()
{
    BoxGradient::layoutSubviews();
    const Rect b = bounds();
    _mask->setFrame({0, 0, kMaskGrowth * b.size.width, kMaskGrowth * b.size.height});
    // A box that grew with its text: the glow follows the new edge.
    if (glowLoaded_ && b.size != glowSize_) {
        shapeGlow();
        update();
    }
}

} // namespace qm
