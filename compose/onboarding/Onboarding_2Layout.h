#pragma once
// The onboarding's second screen: a title, the prompt box framed by its glowing outline
// with the dice under the text, and "Generate"; the prompt area rides above the keyboard.

#include "compose/editing/PromptBox.h"
#include "compose/editing/PromptControls.h"
#include "compose/onboarding/OnBoardingSearch.h"
#include "compose/onboarding/PrimaryPill.h"
#include "platform/views/Label.h"
#include "platform/views/LayoutValue.h"
#include "ui/touch/UIViewPointDetect.h"

#include <memory>

namespace qm {

class Onboarding_2Layout : public UIViewPointDetect {
public:
    static constexpr double kMargin = 24;
    static constexpr double kPanelPadding = 16;

    Onboarding_2Layout();

    const std::shared_ptr<Label> title = std::make_shared<Label>();
    const std::shared_ptr<Label> subtitle = std::make_shared<Label>();
    // The dark panel that holds the prompt; the glowing outline lies over its edge.
    const std::shared_ptr<View> panel = std::make_shared<View>();
    const std::shared_ptr<OnBoardingSearch> searchAnimHandle = std::make_shared<OnBoardingSearch>();
    const std::shared_ptr<PromptBox> promptBox = std::make_shared<PromptBox>();
    const std::shared_ptr<PromptButton> ideasB = makeIconButton("Dice", "ideasB");
    const std::shared_ptr<PrimaryPill> generateB = std::make_shared<PrimaryPill>("Generate");
    // How far the prompt area sits above where it rests (the keyboard's height and 20
    // while the keyboard shows).
    LayoutValue constraintBottom{this, "constraintBottom", 0};

protected:
    void layoutSubviews() override;
};

} // namespace qm
