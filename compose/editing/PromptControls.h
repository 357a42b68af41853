#pragma once
// The buttons of the screens that compose a prompt, in the app's look: the primary pill
// in the accent gradient, secondary pills, and round icon buttons whose touch area is at
// least 44 points.

#include "platform/layers/GradientLayer.h"
#include "platform/views/Button.h"

#include <memory>
#include <string>
#include <string_view>

namespace qm {

class PromptButton : public Button {
public:
    static constexpr double kMinTouchSide = 44;

    // With `gradient` the button is filled with the accent gradient, left to right.
    explicit PromptButton(bool gradient = false);

    // Touches this close around a small button still press it.
    bool pointInside(Point point, const Event* event) override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<GradientLayer> gradient_;
};

// "Create", "Continue": 52 high, white semibold title on the accent gradient.
std::shared_ptr<PromptButton> makePrimaryButton(const std::string& title, const std::string& identifier);
// "Advanced", "Styles": 40 high, "Block 2" with a "Stroke" border, icon and title.
std::shared_ptr<PromptButton> makePillButton(const std::string& title, std::string_view icon,
                                             const std::string& identifier);
// A 40 x 40 round "Block 2" button with a 24-point icon.
std::shared_ptr<PromptButton> makeIconButton(std::string_view icon, const std::string& identifier);

// The width a pill needs for its icon and title.
double pillWidth(const Button& button);

} // namespace qm
