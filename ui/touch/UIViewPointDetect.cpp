/*
 * Reports every hit test to a completion after checking the watched views and "toolBar" subviews,
 * then answers with the plain View rule. Touch routing is unchanged; the watch only informs the
 * completion.
 */
#include "ui/touch/UIViewPointDetect.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/TextInputRouting.h"

namespace qm {

bool UIViewPointDetect::detects(Point point) const
{
    for (const auto& weak : viewToDetect)
        if (auto v = weak.lock(); v && v->bounds().contains(v->convertFrom(point, this)))
            return true;
    for (const auto& child : subviews())
        if (child->restorationIdentifier() == kToolBarIdentifier && child->bounds().contains(child->convertFrom(point, this)))
            return true;
    return false;
}

bool UIViewPointDetect::pointInside(Point point, const Event* event)
{
    bool detected = detects(point);
    if (completion) {
        auto call = completion; // the completion may replace itself
        call(detected);
    }
    return View::pointInside(point, event);
}

void endEditingOutside(const std::weak_ptr<View>& view, bool detected)
{
    if (detected)
        return;
    // The view is captured weakly, so a screen torn down before this turn does nothing.
    RunLoop::main().async([view] {
        if (auto v = view.lock())
            endEditing(*v);
    });
}

std::function<void(bool)> endEditingOutside(const std::weak_ptr<View>& view)
{
    return [view](bool detected) { endEditingOutside(view, detected); };
}

} // namespace qm
