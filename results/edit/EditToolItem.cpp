/*
 * Builds one tool bar item from two parts: a gradient pill layer inserted at sublayer index 0,
 * behind everything else, and a vertical stack of icon over caption. The stack ignores touches, so
 * touches land on the item itself. setChosen only fades the pill in or out. layoutSubviews
 * stretches the pill over the item and centres the stack vertically.
 */
#include "results/edit/EditToolItem.h"

#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

namespace qm {

EditToolItem::EditToolItem(const std::string& iconName, const std::string& captionText)
{
    pill_->setColors({paletteColor("Gradient_1"), paletteColor("Gradient_2")});
    pill_->setStartPoint({0, 0.5});
    pill_->setEndPoint({1, 0.5});
    pill_->setCornerRadius(kCornerRadius);
    pill_->setContinuousCorners(true);
    pill_->setMasksToBounds(true);
    pill_->setOpacity(0);
    // Follows the item's animation blocks like the item's own properties.
    pill_->setImplicitAnimations(true);
    layer().insertSublayer(pill_, 0);

    icon->setImage(iconNamed(iconName));
    icon->setRenderingMode(RenderingMode::Template);
    icon->setContentMode(ContentMode::AspectFit);
    caption->setText(captionText);
    caption->setFont("Gelion-Medium", 12);
    caption->setTextAlignment(TextAlignment::Center);
    content->setAxis(StackView::Axis::Vertical);
    content->setAlignment(StackView::Alignment::Center);
    content->setSpacing(kGap);
    content->addArrangedSubview(icon);
    content->setPreferredSize(icon.get(), {kIconSide, kIconSide});
    content->addArrangedSubview(caption);
    // The caption is sized to the item's current width less 8 points, never negative; anything
    // else gets the icon square. bounds() is read at measure time, so the caption follows the
    // item's width.
    content->measure = [this](const View& v) -> Size {
        if (&v == caption.get())
            return {std::max(bounds().width() - 8, 0.0), kCaptionHeight};
        return {kIconSide, kIconSide};
    };
    content->setUserInteractionEnabled(false);
    addSubview(content);
}

void EditToolItem::setChosen(bool chosen)
{
    chosen_ = chosen;
    pill_->setOpacity(chosen ? 1 : 0);
}

void EditToolItem::layoutSubviews()
{
    const Rect b = bounds();
    pill_->setFrame(b);
    // The stack is 24 + 4 + 16 = 44 points tall, so in a 52-point item it starts at y 4.
    const double h = kIconSide + kGap + kCaptionHeight;
    content->setFrame({0, (b.height() - h) / 2, b.width(), h});
}

} // namespace qm
