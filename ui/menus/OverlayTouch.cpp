/*
 * Holds free helpers shared by the self-closing overlays: touch classification, hit testing of
 * children, the common spring, Escape handling, and the collapsed transform.
 */
#include "ui/menus/OverlayTouch.h"

#include "platform/views/KeyChord.h"

namespace qm {

OverlayTouch classifyOverlayTouch(const View& overlay, const View* body, const View* source, Point point,
                                  const Event* event)
{
    // A detached body cannot convert the point, so it is skipped.
    if (body && body->superview()) {
        Point local = body->convertFrom(point, &overlay);
        if (body->bounds().contains(local))
            return OverlayTouch::Body;
    }
    // Event-less probes stop here, before the source is checked.
    if (!event)
        return OverlayTouch::Outside;
    // The source must share the overlay's window for the point conversion to mean anything.
    if (source && source->window() && source->window() == overlay.window()) {
        Point local = source->convertFrom(point, &overlay);
        // pointInside is not const, hence the const_cast. The source's own answer decides, not
        // just its bounds.
        if (const_cast<View*>(source)->pointInside(local, event))
            return OverlayTouch::Source;
    }
    return OverlayTouch::Outside;
}

std::shared_ptr<View> hitTestSubviews(View& view, Point point, const Event* event)
{
    auto children = view.subviews();
    // Walked back to front, so the last-added, frontmost child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Point local = (*it)->convertFrom(point, &view);
        if (auto hit = (*it)->hitTest(local, event))
            return hit;
    }
    return nullptr;
}

void animateOverlaySpring(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    AnimationOptions options;
    options.curve = AnimationOptions::Curve::EaseOut;
    // Arguments: delay 0, damping 1.0, initial velocity 0.
    View::animate(duration, 0, 1.0, 0, options, changes, std::move(completion));
}

bool closeOnEscape(const KeyChord& chord, bool closing, const std::function<void()>& close)
{
    // Built once, on first use.
    static const KeyChord escape = keyChord("Escape");
    if (closing || chord != escape)
        return false;
    close();
    return true;
}

AffineTransform shrunkTransform(double dx, double dy)
{
    return AffineTransform::scale(0.8, 0.8).concat(AffineTransform::translation(dx, dy));
}

} // namespace qm
