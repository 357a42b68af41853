#pragma once
// The prompt screen's root view: the header; the two picture pages (discover samples and
// history) side by side in a sliding page strip; and over them the prompt panel (prompt
// box with counter, clear and dice, keyword chips, Advanced / Styles / Create, the page
// tabs with their indicator), which rides on the top of the picture grid.

#include "compose/editing/PromptBox.h"
#include "compose/editing/PromptControls.h"
#include "compose/onboarding/PrimaryPill.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/LayoutValue.h"
#include "platform/views/StackView.h"
#include "platform/views/TextField.h"
#include "ui/grid/ImageCollection.h"
#include "ui/styled/UIStackViewHighlight.h"
#include "ui/styled/UIStackViewSegmentPage.h"
#include "ui/tags/TextCollection.h"
#include "ui/touch/UIViewPointDetect.h"

#include <functional>
#include <memory>

namespace qm {

class DiscoverLayout : public UIViewPointDetect {
public:
    static constexpr double kHeaderHeight = 52;
    static constexpr double kMargin = 16;
    static constexpr double kChipsHeight = 36;
    static constexpr double kTabsHeight = 44;

    DiscoverLayout();

    // --- header ---
    const std::shared_ptr<View> header;
    const std::shared_ptr<Label> titleLabel;
    const std::shared_ptr<PromptButton> settingsB;

    // --- pages ---
    const std::shared_ptr<View> pagesArea; // clips the strip; the panel rides inside it
    const std::shared_ptr<UIStackViewSegmentPage> viewPages;
    const std::shared_ptr<ImageCollection> discoverCol;
    const std::shared_ptr<ImageCollection> historyCol;
    const std::shared_ptr<View> historyEmpty; // icon and "Pictures you keep appear here"
    // "historySearch": rides in the history grid's room above its first row.
    const std::shared_ptr<TextField> historySearch = std::make_shared<TextField>();
    static constexpr double kSearchRowHeight = 52;

    // --- prompt panel ---
    const std::shared_ptr<View> promptView;
    const std::shared_ptr<View> promptFrame; // the "Block" box around the prompt
    const std::shared_ptr<PromptBox> promptBox;
    // Counter, clear and dice: the last two keep the keyboard open.
    const std::shared_ptr<StackView> options;
    const std::shared_ptr<Label> wordsCount;
    const std::shared_ptr<PromptButton> clearWordsB;
    const std::shared_ptr<PromptButton> ideasB;
    const std::shared_ptr<TextCollection> keywordsCol;
    const std::shared_ptr<PromptButton> advancedB;
    const std::shared_ptr<PromptButton> styleB;
    const std::shared_ptr<PrimaryPill> createB;
    const std::shared_ptr<UIStackViewHighlight> pageTabs; // "discoverPages": "page0", "page1"
    const std::shared_ptr<View> indicatorLine;

    // Leading offset of the indicator line (a page is half the width).
    LayoutValue indicatorLineMargin{this, "indicatorLineMargin"};
    // From the panel's bottom edge to the grids' bottom edge.
    LayoutValue constraintBottom{this, "constraintBottom"};

    // The panel's height at the current width and text.
    double promptPanelHeight() const { return panelHeight_; }
    // Called from layout when the panel's height changed (the text grew a line, the window
    // was resized): the grids' room above their first row must follow.
    std::function<void()> panelHeightChanged;

protected:
    void layoutSubviews() override;

private:
    void layoutPanel(double width);
    double panelHeight_ = 0;
};

} // namespace qm
