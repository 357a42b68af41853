/*
 * Paints the removal stroke live by setting shadow paths on the two shape layers inside crop, and
 * reports each touch phase to the delegate. Setup waits for the first draw: the layers join crop's
 * layer, both paths get round caps and joins, and crop is added as a subview. Settings come from
 * the weak value source, with the defaults when it is unset or gone. Moves rebuild the paths
 * according to type. Ending or cancelling hands shape's shadow path over, then clears both paths.
 */
#include "results/edit/BrushFlow.h"

#include "platform/views/Window.h"

#include <numbers>

namespace qm {

namespace {

constexpr double kLassoFillOpacity = 0.3;
constexpr double kLassoLineWidth = 1.0;

// A move to `centre`, then the full circle of `radius` about it, from angle 0 clockwise.
void resetToDisc(BezierPath& path, Point centre, double radius)
{
    // Emptying the path first makes each call leave a single fresh disc, not one more disc added
    // to the earlier ones.
    path.removeAllPoints();
    path.moveTo(centre);
    path.addArc(centre, radius, 0, 2 * std::numbers::pi, true);
}

} // namespace

BrushFlow::BrushFlow()
{
    // Touches arrive forwarded by the scroll view beneath; never take them directly, not
    // even before the first drawing.
    setUserInteractionEnabled(false);
}

void BrushFlow::draw(const Rect& rect)
{
    // The base drawing runs on every call; the setup below runs once, guarded by didLoad_.
    UIViewPointOut::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    crop->layer().addSublayer(shape);
    crop->layer().addSublayer(shapeSup);
    shape->removeAllAnimations();
    setUserInteractionEnabled(false);
    for (BezierPath* p : {&path_, &pathSup_}) {
        p->lineCap = LineCap::round;
        p->lineJoin = LineJoin::round;
    }
    addSubview(crop);
    crop->setBackgroundColor(Color::clear());
}

BrushFlow::Settings BrushFlow::settings() const
{
    auto source = value.lock();
    // With no source, size 0.5, hardness 1 and opacity 0.5 apply.
    if (!source)
        return {};
    return {source->size(), source->hardness(), source->opacity()};
}

double BrushFlow::screenScale() const
{
    Window* w = window();
    // A missing window or a non-positive scale counts as 1, so softness never divides by zero or
    // flips sign.
    return w && w->scale() > 0 ? w->scale() : 1.0;
}

double BrushFlow::currentStrokeWidth() const
{
    Settings s = settings();
    return strokeWidth(s.size, s.hardness);
}

double BrushFlow::currentSoftness() const
{
    Settings s = settings();
    return softness(s.size, s.hardness, screenScale());
}

Point BrushFlow::location(const TouchSet& touches) const
{
    // Only the first touch counts, so the set must not be empty. The location is in crop's
    // coordinates, the same space as the paths and crop's frame.
    return touches.front()->location(crop.get());
}

void BrushFlow::paint(ShapeLayer& layer, PathRef shadowPath, double radius, double opacity)
{
    layer.setShadowPath(std::move(shadowPath));
    layer.setShadowColor(color);
    // With no offset, the shadow lies exactly under the path, and the shadow is the only visible
    // paint.
    layer.setShadowOffset({0, 0});
    layer.setShadowRadius(radius);
    layer.setShadowOpacity(opacity);
}

void BrushFlow::touchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    Point p = location(touches);
    if (!enableFlow)
        return;
    // Both paths start at the touch, so the first move draws from here.
    path_.moveTo(p);
    pathSup_.moveTo(p);
    if (auto d = delegate.lock())
        d->brushDidBegin();
}

void BrushFlow::touchesMoved(const TouchSet& touches, const Event&)
{
    if (!enableFlow || touches.empty())
        return;
    Point p = location(touches);
    const Settings s = settings();
    // For example, size 0.5 gives D = 20 + 0.5 × 45 = 42.5. Hardness 1 gives W = 42.5 and R = 0;
    // hardness 0.5 gives W = 63.75 and R = 21.25 divided by the scale.
    const double width = strokeWidth(s.size, s.hardness);
    const double radius = softness(s.size, s.hardness, screenScale());
    switch (type) {
    case FlowType::path:
        path_.lineTo(p);
        // The cursor disc is rebuilt at each move with a radius of half the stroke width, so it
        // matches the stroke's edge.
        resetToDisc(pathSup_, p, width / 2);
        // The stroke shows as its outline at width W in the brush opacity, while the disc always
        // shows at full opacity.
        paint(*shape, makePath(path_.strokedOutline(width)), radius, s.opacity);
        paint(*shapeSup, makePath(pathSup_), radius, 1.0);
        break;
    case FlowType::dot:
        // In dot mode, earlier points are dropped and both layers show only the disc at the
        // current point.
        resetToDisc(path_, p, width / 2);
        resetToDisc(pathSup_, p, width / 2);
        paint(*shape, makePath(path_), radius, s.opacity);
        paint(*shapeSup, makePath(pathSup_), radius, 1.0);
        break;
    case FlowType::shape:
        path_.lineTo(p);
        pathSup_.lineTo(p);
        // The lasso is a fill at 0.3 opacity plus a hard 1-point outline, with no softness.
        paint(*shape, makePath(path_), 0, kLassoFillOpacity);
        paint(*shapeSup, makePath(path_.strokedOutline(kLassoLineWidth)), 0, 1.0);
        break;
    }
    if (auto d = delegate.lock())
        d->brushDidMove(shape->shadowPath());
}

void BrushFlow::touchesEnded(const TouchSet&, const Event&)
{
    // The path is read before clear() replaces it with an empty one.
    if (auto d = delegate.lock())
        d->brushDidFinish(shape->shadowPath());
    clear();
}

void BrushFlow::touchesCancelled(const TouchSet&, const Event&)
{
    if (auto d = delegate.lock())
        d->brushDidCancel(shape->shadowPath());
    clear();
}

void BrushFlow::clear()
{
    path_.removeAllPoints();
    pathSup_.removeAllPoints();
    // The layers hold paths made from the BezierPaths, so they must be given the emptied paths to
    // stop showing paint.
    shape->setShadowPath(makePath(path_));
    shapeSup->setShadowPath(makePath(pathSup_));
}

} // namespace qm
