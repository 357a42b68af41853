#pragma once
// The toast: a white rounded message centred over a view that shows for two seconds and
// then shrinks away and removes itself.

#include "platform/views/Label.h"

#include <memory>
#include <string>

namespace qm {

class AlertView : public View {
public:
    static constexpr double kSideMargin = 20;  // from each side of the host
    static constexpr double kTextInsetX = 24, kTextInsetY = 10;
    static constexpr double kCornerRadius = 14;
    static constexpr double kSpringDuration = 0.25;
    static constexpr double kShownSeconds = 2;

    AlertView();

    std::shared_ptr<Label> content;

    // The shrunk look it appears from and leaves to: scale 0.8 kept on its bottom edge.
    void collapse();

protected:
    void layoutSubviews() override;
};

// Shows `text` over `host` and forgets it: the toast removes itself 2.25 s after it has
// finished appearing.
std::shared_ptr<AlertView> showToast(std::string text, View& host);

} // namespace qm
