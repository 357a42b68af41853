#pragma once
// The rating pop-up's root view: a blur over the screen below that fades in from the top
// edge, and a "Block" card in the middle with the step's title and subtitle, the step's
// controls (three faces; "Write to us"; "Rate Quillmere") and "Not now" under them.

#include "compose/onboarding/PrimaryPill.h"
#include "platform/layers/GradientLayer.h"
#include "platform/views/BlurView.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"
#include "results/viewer/ResultButtons.h"

#include <array>
#include <memory>

namespace qm {

class RatingLayout : public View {
public:
    static constexpr double kCardMaxWidth = 320;
    static constexpr double kPadding = 24;
    static constexpr double kFaceSide = 64;

    RatingLayout();

    const std::shared_ptr<BlurView> blurView;
    // The blur's mask: clear at the top edge, opaque from 30 % of the height down.
    const std::shared_ptr<View> blurMask;
    const std::shared_ptr<GradientLayer> gradient;
    const std::shared_ptr<View> popupShadow;
    const std::shared_ptr<View> popupView;
    const std::shared_ptr<Label> question;
    const std::shared_ptr<Label> subtitle;
    const std::shared_ptr<Button> sadB;
    const std::shared_ptr<Button> normalB;
    const std::shared_ptr<Button> happyB;
    const std::shared_ptr<PrimaryPill> emailB;
    const std::shared_ptr<PrimaryPill> rateB;
    const std::shared_ptr<Button> dismissB;
    // The controls of steps 0, 1 and 2.
    const std::shared_ptr<StackView> buttons1;
    const std::shared_ptr<StackView> buttons2;
    const std::shared_ptr<StackView> buttons3;

protected:
    void layoutSubviews() override;
};

} // namespace qm
