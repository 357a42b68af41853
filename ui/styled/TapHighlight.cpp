/*
 * Flashes a view's background to the palette's Gray15 and springs back, in two 0.2 s animations
 * chained by the first one's completion. If the view's first subview is a Label, its text colour
 * is animated the same way: to textColor, or to its own colour when none is given, then back. Weak
 * pointers stop the second step once the view or label is gone.
 */
#include "ui/styled/TapHighlight.h"

#include "platform/graphics/Palette.h"
#include "platform/views/Label.h"

namespace qm {

namespace {

void springFor(double seconds, const std::function<void()>& changes, std::function<void(bool)> done = {})
{
    View::animate(seconds, 0, 1.0, 0, AnimationOptions{}, changes, std::move(done));
}

} // namespace

void tapHighlight(View& view, std::optional<Color> textColor)
{
    auto before = view.backgroundColor();
    // A view without a background colour gets no flash, and its label is left alone too.
    if (!before)
        return;
    std::weak_ptr<View> weak = view.weak_from_this();
    const Color flash = paletteColor("Gray15");
    springFor(0.2, [&] { view.setBackgroundColor(flash); }, [weak, before](bool) {
        if (auto v = weak.lock())
            springFor(0.2, [&] { v->setBackgroundColor(before); });
    });
    if (view.subviews().empty())
        return;
    // Only the first subview is checked; labels further down are not changed.
    auto label = std::dynamic_pointer_cast<Label>(view.subviews().front());
    if (!label)
        return;
    const Color old = label->textColor();
    std::weak_ptr<Label> weakLabel = label;
    springFor(0.2, [&] { label->setTextColor(textColor.value_or(old)); }, [weakLabel, old](bool) {
        if (auto l = weakLabel.lock())
            springFor(0.2, [&] { l->setTextColor(old); });
    });
}

} // namespace qm
