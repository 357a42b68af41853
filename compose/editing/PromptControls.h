#pragma once
// The secondary buttons of the screens that compose a prompt, in the app's look: pills
// with an icon and a title, and round icon buttons whose touch area is at least 44 points.
// (The primary action is the shared PrimaryPill.)

#include "platform/views/Button.h"

#include <memory>
#include <string>
#include <string_view>

namespace qm {

class PromptButton : public Button {
public:
    static constexpr double kMinTouchSide = 44;

    // Touches this close around a small button still press it.
    bool pointInside(Point point, const Event* event) override;
};
// "Advanced", "Styles": 40 high, "Block 2" with a "Stroke" border, icon and title.
std::shared_ptr<PromptButton> makePillButton(const std::string& title, std::string_view icon,
                                             const std::string& identifier);
// A 40 x 40 round "Block 2" button with a 24-point icon.
std::shared_ptr<PromptButton> makeIconButton(std::string_view icon, const std::string& identifier);

// The width a pill needs for its icon and title.
double pillWidth(const Button& button);

} // namespace qm
