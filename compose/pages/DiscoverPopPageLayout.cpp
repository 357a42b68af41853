/*
 * Lays out the shared sheet. The constructor builds the box with its handle, title, Done button
 * and content. layoutSubviews gives the content its preferred height, cut to the room the window
 * leaves, places the sheet by alignBottom, then passes content's bounds to the page's
 * layoutContent. alignBottom moves only the sheet's y, so changing it and laying out again moves
 * the whole sheet.
 */
#include "compose/pages/DiscoverPopPageLayout.h"

#include "compose/editing/PromptControls.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

DiscoverPopPageLayout::DiscoverPopPageLayout(std::string identifier, std::string title)
    : doneButton(makePillButton("Done", "Checkmark", "pageDoneB"))
{
    setRestorationIdentifier(std::move(identifier));
    // The backdrop starts clear; the page fades it to its backColor during the entry slide.
    setBackgroundColor(Color::clear());

    const Color sheet = paletteColor("Block");
    // Both gradient colours are the same, so the box shows as one flat colour.
    box->setFirstColor(sheet);
    box->setSecondColor(sheet);
    box->setBackgroundColor(sheet);
    box->layer().setCornerRadius(kCornerRadius);
    box->layer().setContinuousCorners(true);
    box->setClipsToBounds(true);
    addSubview(box);

    handle->setBackgroundColor(paletteColor("Gray30"));
    handle->layer().setCornerRadius(2);
    handle->setUserInteractionEnabled(false);
    box->addSubview(handle);

    titleLabel->setText(std::move(title));
    titleLabel->setFont("Gelion-SemiBold", 20);
    titleLabel->setTextColor(paletteColor("White"));
    titleLabel->setUserInteractionEnabled(false);
    box->addSubview(titleLabel);

    box->addSubview(doneButton);

    box->addSubview(content);
}

DiscoverPopPageLayout::~DiscoverPopPageLayout() = default;

double DiscoverPopPageLayout::visibleBoxHeight() const
{
    return kHeaderHeight + contentHeight_ + safeAreaInsets().bottom + kSideMargin;
}

void DiscoverPopPageLayout::layoutSubviews()
{
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    // For example, with a height of 800, safe top 47 and bottom 34, the room is 800 − 47 − 40 − 68
    // − 34 − 16 = 595, so 328 of content fits whole.
    const double room = b.size.height - safe.top - kTopGap - kHeaderHeight - safe.bottom - kSideMargin;
    contentHeight_ = std::max(0.0, std::min(preferredContentHeight(b.size.width), room));
    const double visible = visibleBoxHeight();
    // The sheet runs on below the window's edge by its corner radius, so only its top
    // corners show rounded.
    const Rect sheet{0, b.size.height - visible - alignBottom.value(), b.size.width, visible + kCornerRadius};
    // The frame is reassigned only on a real change, so a pass that moves nothing leaves it
    // untouched.
    if (box->frame() != sheet)
        box->setFrame(sheet);

    handle->setFrame({sheet.size.width / 2 - 18, 8, 36, 4});
    const double doneWidth = pillWidth(*doneButton);
    doneButton->setFrame({sheet.size.width - kSideMargin - doneWidth, 20, doneWidth, 40});
    // The title ends 12 before the Done button, whose width is measured first.
    titleLabel->setFrame({kSideMargin + 4, 20, doneButton->frame().minX() - kSideMargin - 12, 40});
    const Rect area{0, kHeaderHeight, sheet.size.width, contentHeight_};
    if (content->frame() != area)
        content->setFrame(area);
    // Runs on every pass, even when the content frame did not change, so the page's views follow
    // new values such as a new preview aspect.
    layoutContent(content->bounds());
}

} // namespace qm
