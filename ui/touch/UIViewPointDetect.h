#pragma once
// The root view of a screen with text input: every point-inside test reports whether
// the touch landed on one of `viewToDetect` or on a direct subview marked "toolBar".
// With `endEditingOutside` as the completion, touching anywhere else closes the keyboard.

#include "platform/views/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class UIViewPointDetect : public View {
public:
    using View::View;
    static constexpr const char* kToolBarIdentifier = "toolBar";

    // Weak: these are views of the screen, owned by the tree.
    std::vector<std::weak_ptr<View>> viewToDetect;
    // Called on every point-inside test, possibly several times for one touch.
    std::function<void(bool detected)> completion;

    bool pointInside(Point point, const Event* event) override;
    // Whether `point` (own coordinates) lies on a watched view or a "toolBar" subview.
    bool detects(Point point) const;
};

// Ends editing inside `view` on the next main-queue turn unless `detected`; deferred so
// that focus does not change in the middle of a hit test.
void endEditingOutside(const std::weak_ptr<View>& view, bool detected);
// The completion form of the above for `view` (held weakly).
std::function<void(bool)> endEditingOutside(const std::weak_ptr<View>& view);

} // namespace qm
