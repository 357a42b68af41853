#pragma once
// The result screen's root view: the viewer's layout on a black backdrop that holds the
// picture behind the blur, with the tool bar under the prompt (Edit, Adjust, Again and the
// Keep pill; in the onboarding a Done pill instead) and the Cancel pill of a generation.
// Both bars slide away by their margins while a picture is coming.

#include "compose/onboarding/PrimaryPill.h"
#include "platform/views/LayoutValue.h"
#include "results/viewer/OpenerLayout.h"

namespace qm {

class OpenSingleResultLayout : public OpenerLayout {
public:
    static constexpr double kToolBarHeight = 56;
    // The bottom margin where the bar rests.
    static constexpr double kBottomRest = -35;

    OpenSingleResultLayout();

    // Full-screen backdrop behind everything (holds the backdrop picture).
    const std::shared_ptr<View> background;
    const std::shared_ptr<PassThroughView> bottomToolBar;
    const std::shared_ptr<CaptionIconButton> editB;
    const std::shared_ptr<CaptionIconButton> adjustB;
    const std::shared_ptr<CaptionIconButton> againB;
    const std::shared_ptr<PrimaryPill> keepB;
    // The onboarding's bar.
    const std::shared_ptr<PassThroughView> bottomToolStack;
    const std::shared_ptr<PrimaryPill> finishB;
    const std::shared_ptr<SecondaryPill> cancelB;

    // Offsets of the bars: the bottom one rests at kBottomRest and moves down as it grows,
    // the top one rests at 0 and moves up as it grows.
    LayoutValue bottomToolMargin;
    LayoutValue topToolMargin;

    // Shows the onboarding's bar instead of the tools.
    void setOnboarding(bool onboarding);

protected:
    void layoutSubviews() override;
    double toolBarHeight() const override { return kToolBarHeight; }
    double topBarOffset() const override { return topToolMargin.value(); }
    double bottomPanelOffset() const override { return bottomToolMargin.value() - kBottomRest; }
    void layoutTools(const Rect& toolBar) override;
};

} // namespace qm
