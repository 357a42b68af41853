#pragma once
// The advanced settings' root view: a bar with back (or close), the title and the guides
// button; a scrolling form with the prompt box, style and colour buttons, three keyword
// rows and the setting rows (prompt strength, steps, sampler, size, input picture, seed
// with its switch); and the Continue (or Apply) button pinned to the bottom.

#include "compose/advanced/OptionRow.h"
#include "compose/editing/PromptBox.h"
#include "compose/editing/PromptControls.h"
#include "compose/onboarding/PrimaryPill.h"
#include "platform/views/LayoutValue.h"
#include "platform/views/StackView.h"
#include "platform/views/TextField.h"
#include "ui/sliders/SwitchGradient.h"
#include "ui/tags/TextCollection.h"
#include "ui/touch/UIViewPointDetect.h"

#include <memory>

namespace qm {

class DiscoverAdvancedLayout : public UIViewPointDetect {
public:
    static constexpr double kBarHeight = 52;
    static constexpr double kMargin = 16;
    static constexpr double kChipsHeight = 36;

    DiscoverAdvancedLayout();

    // --- bar ---
    const std::shared_ptr<View> bar;
    const std::shared_ptr<PromptButton> backB; // its image view is the back or close icon
    const std::shared_ptr<Label> titleLabel;
    const std::shared_ptr<PromptButton> guidesB;

    // --- form ---
    const std::shared_ptr<ScrollView> scrollV;
    const std::shared_ptr<View> viewToScroll;
    const std::shared_ptr<View> promptFrame;
    const std::shared_ptr<PromptBox> promptBox;
    const std::shared_ptr<Label> wordsCount;
    const std::shared_ptr<PromptButton> clearWordsB;
    const std::shared_ptr<PromptButton> ideasB;
    const std::shared_ptr<PromptButton> styleB;
    const std::shared_ptr<PromptButton> colorsB;
    const std::shared_ptr<TextCollection> keywords_1, keywords_2, keywords_3;
    const std::shared_ptr<StackView> options; // the setting rows
    const std::shared_ptr<OptionRow> promptStrengthRow, stepsRow, samplerRow, sizeRow, uploadRow;
    const std::shared_ptr<View> seedRow;
    const std::shared_ptr<TextField> seedNumber;
    const std::shared_ptr<SwitchGradient> seedSwitch;
    const std::shared_ptr<Label> seedSwitchCaption;
    const std::shared_ptr<PrimaryPill> continueB; // its title reads "Continue" or "Apply"

    // Room under the last row.
    LayoutValue stackMarginBot{this, "stackMarginBot", 24};

protected:
    void layoutSubviews() override;

private:
    void layoutForm(double width);
    const std::shared_ptr<BoxGradient> seedBox_;
    const std::shared_ptr<Label> seedTitle_;
};

} // namespace qm
