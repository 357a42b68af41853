#pragma once
// Shared pieces of the small overlays that close themselves: where a touch on an overlay
// belongs (its body, its source control, or outside), hit testing of children while the
// overlay itself animates, and the standard spring they open and close with.

#include "platform/views/View.h"

#include <functional>

namespace qm {

struct KeyChord;

enum class OverlayTouch { Body, Source, Outside };

// `point` is in the overlay's coordinates. A point in `body` belongs to the body; with
// no touch event (a wheel or a probe) every other point is Outside without closing
// anything, so callers only close on real touches; a touch on `source` is Source.
OverlayTouch classifyOverlayTouch(const View& overlay, const View* body, const View* source, Point point,
                                  const Event* event);

// The deepest view under `point` among `view`'s subviews (front to back), ignoring
// whether `view` itself is animating or claims the point.
std::shared_ptr<View> hitTestSubviews(View& view, Point point, const Event* event);

// The overlays' spring: damping ratio 1.0, no initial velocity, ease-out.
void animateOverlaySpring(double duration, const std::function<void()>& changes,
                          std::function<void(bool)> completion = {});

// Escape closes an open overlay as a touch outside it does: when `chord` is Escape and
// the overlay is not already closing, runs `close` and answers true (the key is taken).
bool closeOnEscape(const KeyChord& chord, bool closing, const std::function<void()>& close);

// Scale 0.8 about the centre, then moved by (dx, dy): the collapsed look of an overlay.
AffineTransform shrunkTransform(double dx, double dy);

} // namespace qm
