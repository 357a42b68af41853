/*
 * Shows a pill-shaped banner with a text and an optional icon. The constructor only styles the
 * label and icon view. The first draw copies text and icon into them and adds them as subviews.
 * layoutSubviews then puts the icon against either padding and gives the text the rest.
 * fittingSize measures with a throwaway label so the live one is left untouched.
 */
#include "ui/menus/AlertNotificationView.h"

#include "platform/graphics/Palette.h"

#include <algorithm>
#include <cmath>

namespace qm {

AlertNotificationView::AlertNotificationView()
{
    label = std::make_shared<Label>();
    label->setFont(Font::system(14, Font::Weight::Medium));
    label->setTextColor(paletteColor("Label"));
    iconV = std::make_shared<ImageView>();
    iconV->setRenderingMode(RenderingMode::Template);
    iconV->setContentMode(ContentMode::AspectFit);
    iconV->setTintColor(paletteColor("Label"));
    setBackgroundColor(paletteColor("Block 2"));
    // Half the height rounds the ends fully: 44 gives a radius of 22.
    layer().setCornerRadius(kHeight / 2);
    layer().setContinuousCorners(true);
}

Size AlertNotificationView::fittingSize(double maxWidth) const
{
    Label probe;
    probe.setFont(label->font());
    probe.setText(text);
    // For example, a text 100 wide gives 132, and an icon adds 28 for 160.
    double width = std::ceil(probe.sizeThatFits({0, 0}).width) + 2 * kPadding;
    if (hasIcon())
        width += kIconSize + kIconGap;
    return {std::min(width, maxWidth), kHeight};
}

void AlertNotificationView::draw(const Rect& rect)
{
    (void)rect;
    // The label's superview serves as the built-once flag, so later draws do nothing.
    if (label->superview())
        return;
    setUserInteractionEnabled(false);
    label->setText(text);
    if (hasIcon())
        iconV->setImage(*icon->image);
    iconV->setHidden(!hasIcon());
    addSubview(iconV);
    addSubview(label);
    layoutSubviews();
}

void AlertNotificationView::layoutSubviews()
{
    // Before the first draw there is nothing to place.
    if (!label->superview())
        return;
    Rect b = bounds();
    double textX = kPadding;
    double textWidth = std::max(0.0, b.width() - 2 * kPadding);
    if (hasIcon()) {
        // The icon and its gap come out of the text width whichever side the icon is on; only a
        // left icon shifts the text.
        textWidth = std::max(0.0, textWidth - kIconSize - kIconGap);
        double iconX = icon->onLeft ? kPadding : b.width() - kPadding - kIconSize;
        iconV->setFrame({iconX, (b.height() - kIconSize) / 2, kIconSize, kIconSize});
        if (icon->onLeft)
            textX += kIconSize + kIconGap;
    }
    label->setFrame({textX, 0, textWidth, b.height()});
}

} // namespace qm
