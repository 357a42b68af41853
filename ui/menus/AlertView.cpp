/*
 * Shows a transient toast. The view keeps its label inset by fixed margins. showToast styles the
 * toast, sizes it to the text within the host's side margins and centres it. It then springs it
 * from its collapsed look. When the appearance finishes, a timer waits kShownSeconds and then
 * springs it back and removes it. Only weak references are held across the delays, so a toast
 * already released ends the chain.
 */
#include "ui/menus/AlertView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Palette.h"
#include "ui/menus/OverlayTouch.h"

#include <algorithm>
#include <cmath>

namespace qm {

AlertView::AlertView()
{
    content = std::make_shared<Label>();
    content->setNumberOfLines(0);
    content->setLineBreakMode(LineBreakMode::WordWrap);
    content->setTextAlignment(TextAlignment::Center);
    content->setFont(Font::system(14, Font::Weight::Semibold));
    addSubview(content);
}

void AlertView::layoutSubviews()
{
    Rect b = bounds();
    content->setFrame({kTextInsetX, kTextInsetY, std::max(0.0, b.width() - 2 * kTextInsetX),
                       std::max(0.0, b.height() - 2 * kTextInsetY)});
}

void AlertView::collapse()
{
    // The shrink is anchored on the bottom edge.
    setTransform(shrunkTransform(0, 0.1 * bounds().height()));
    setAlpha(0);
}

std::shared_ptr<AlertView> showToast(std::string text, View& host)
{
    auto toast = std::make_shared<AlertView>();
    host.addSubview(toast);
    toast->setBackgroundColor(paletteColor("White"));
    toast->layer().setCornerRadius(AlertView::kCornerRadius);
    toast->layer().setContinuousCorners(true);
    toast->setClipsToBounds(true);
    toast->content->setText(std::move(text));
    toast->content->setTextColor(paletteColor("Black"));

    // As wide as the text wants, but never closer than the margins to the host's sides;
    // longer texts wrap inside that.
    Rect hostBounds = host.bounds();
    const double insetX = 2 * AlertView::kTextInsetX;
    double maxWidth = std::max(0.0, hostBounds.width() - 2 * AlertView::kSideMargin);
    double textWidth = std::ceil(toast->content->sizeThatFits({0, 0}).width);
    // For example, a host 375 wide caps the width at 335. A text 200 wide gives a toast 248 wide,
    // and a text 400 wide is cut to 335 and wraps at 287.
    double width = std::min(textWidth + insetX, maxWidth);
    // The wrap width is kept at least 1, so the call still measures a wrapped height when the
    // toast is no wider than its insets.
    double textHeight = std::ceil(toast->content->sizeThatFits({std::max(1.0, width - insetX), 0}).height);
    double height = textHeight + 2 * AlertView::kTextInsetY;
    toast->setBounds({0, 0, width, height});
    toast->setCenter(hostBounds.center());
    // Lays out the label before the collapse transform is applied, so its frame reflects the final
    // size.
    toast->layoutIfNeeded();

    View::performWithoutAnimation([&] { toast->collapse(); });
    std::weak_ptr<AlertView> weak = toast;
    animateOverlaySpring(AlertView::kSpringDuration, [&] {
        toast->setTransform({});
        toast->setAlpha(1);
    }, [weak](bool) {
        // The delay starts only after the appearing spring completes.
        RunLoop::main().asyncAfter(AlertView::kShownSeconds, [weak] {
            auto shown = weak.lock();
            // A toast already released is neither animated nor removed.
            if (!shown)
                return;
            animateOverlaySpring(AlertView::kSpringDuration, [&] { shown->collapse(); }, [weak](bool) {
                if (auto gone = weak.lock())
                    gone->removeFromSuperview();
            });
        });
    });
    return toast;
}

} // namespace qm
