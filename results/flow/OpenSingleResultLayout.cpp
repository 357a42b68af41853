/*
 * Builds the result screen's view tree: a black, clipping backdrop beneath everything else, two
 * bars in the bottom panel that share the same frame, and the Cancel pill in the other view. One
 * bar holds three caption buttons and Keep, the other holds the onboarding's Done pill, and
 * setOnboarding shows exactly one of them. Layout pins the backdrop and all its subviews to the
 * bounds, centres Cancel above the safe area, and divides the tool-bar frame passed in by the base
 * layout.
 */
#include "results/flow/OpenSingleResultLayout.h"

#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

// The margins start at rest (kBottomRest and 0), and setOnboarding(false) at the end shows the
// normal tool bar by default.
OpenSingleResultLayout::OpenSingleResultLayout()
    : background(std::make_shared<View>()),
      bottomToolBar(std::make_shared<PassThroughView>()),
      editB(std::make_shared<CaptionIconButton>("Edit", "Edit")),
      adjustB(std::make_shared<CaptionIconButton>("Adjust", "Adjust")),
      againB(std::make_shared<CaptionIconButton>("Refresh", "Again")),
      keepB(std::make_shared<PrimaryPill>("Keep")),
      bottomToolStack(std::make_shared<PassThroughView>()),
      finishB(std::make_shared<PrimaryPill>("Done")),
      cancelB(std::make_shared<SecondaryPill>("Cancel")),
      bottomToolMargin(this, "bottomToolMargin", kBottomRest),
      topToolMargin(this, "topToolMargin", 0)
{
    setRestorationIdentifier("result");
    background->setBackgroundColor(paletteColor("Black"));
    background->setClipsToBounds(true);
    // Index 0 puts the backdrop beneath every view the base layout added.
    insertSubview(background, 0);

    editB->setRestorationIdentifier("editB");
    adjustB->setRestorationIdentifier("adjustB");
    againB->setRestorationIdentifier("againB");
    keepB->setRestorationIdentifier("keepB");
    finishB->setRestorationIdentifier("finishB");
    cancelB->setRestorationIdentifier("cancelB");
    for (const auto& tool : {editB, adjustB, againB})
        bottomToolBar->addSubview(tool);
    bottomToolBar->addSubview(keepB);
    bottomToolStack->addSubview(finishB);
    bottomPanel->addSubview(bottomToolBar);
    bottomPanel->addSubview(bottomToolStack);
    otherView->addSubview(cancelB);
    setOnboarding(false);
}

void OpenSingleResultLayout::setOnboarding(bool onboarding)
{
    bottomToolBar->setHidden(onboarding);
    bottomToolStack->setHidden(!onboarding);
}

void OpenSingleResultLayout::layoutSubviews()
{
    OpenerLayout::layoutSubviews();
    const Rect b = bounds();
    background->setFrame(b);
    // What the backdrop holds is pinned to its edges.
    for (const auto& held : background->subviews())
        held->setFrame(background->bounds());
    // Cancel is at least 120 points wide, centred, with its bottom 24 points above the bottom
    // safe-area inset.
    double width = std::max(120.0, cancelB->fittingWidth());
    double bottom = b.height() - safeAreaInsets().bottom - 24;
    cancelB->setFrame({b.midX() - width / 2, bottom - SecondaryPill::kHeight, width, SecondaryPill::kHeight});
}

void OpenSingleResultLayout::layoutTools(const Rect& toolBar)
{
    bottomToolBar->setFrame(toolBar);
    bottomToolStack->setFrame(toolBar);
    double h = toolBar.height();
    finishB->setFrame({0, (h - PrimaryPill::kHeight) / 2, toolBar.width(), PrimaryPill::kHeight});

    // Three tools of equal width on the left, Keep takes the rest (at least 96 points).
    double gap = 12;
    // A 360-point bar gives (360 − 12 − 96) / 3 = 84, clamped to 72, so Keep starts at 228 and is
    // 132 wide; a 200-point bar clamps to 48, leaving Keep 44 wide.
    double toolWidth = std::clamp((toolBar.width() - gap - 96) / 3, 48.0, 72.0);
    double x = 0;
    for (const auto& tool : {editB, adjustB, againB}) {
        tool->setFrame({x, (h - CaptionIconButton::kHeight) / 2, toolWidth, CaptionIconButton::kHeight});
        x += toolWidth;
    }
    x += gap;
    // The max with 0 keeps Keep's width from going negative on very narrow bars.
    keepB->setFrame({x, (h - PrimaryPill::kHeight) / 2, std::max(0.0, toolBar.width() - x), PrimaryPill::kHeight});
}

} // namespace qm
