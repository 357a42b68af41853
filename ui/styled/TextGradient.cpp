/*
 * Fills a label's glyphs with a gradient. On the first drawing it adds a gradient layer under the
 * label's content and masks the whole label with a copy of its text. draw does that one-time
 * setup, guarded by didLoad_. layoutSubviews then keeps the mask copy on the label's bounds.
 * refreshGradient copies the text and style again and resizes the gradient, which only it and draw
 * do.
 */
#include "ui/styled/TextGradient.h"

namespace qm {

TextGradient::TextGradient() = default;
TextGradient::TextGradient(const Rect& frame) : TextGradient() { setFrame(frame); }

// Copies only text, font, alignment and colour. Line count and line breaking are set once in draw,
// so refreshGradient leaves them as they were at the first drawing.
void TextGradient::copyTextInto(Label& to) const
{
    to.setText(text());
    to.setFont(font());
    to.setTextAlignment(textAlignment());
    to.setTextColor(textColor());
}

// The base drawing runs every time. The setup below runs once, so later redraws never add the
// layer or the subview again.
void TextGradient::draw(const Rect& rect)
{
    Label::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    layer().addSublayer(stops_.gradientRef());
    addSubview(crop_);
    // At the first drawing the gradient covers just the bounds; refreshGradient later makes it
    // twice their size.
    gradient().setFrame(bounds());
    copyTextInto(*crop_);
    crop_->setNumberOfLines(numberOfLines());
    crop_->setLineBreakMode(lineBreakMode());
    crop_->setClipsToBounds(false);
    // The copy follows the label's edges (see layoutSubviews).
    crop_->setFrame(bounds());
    crop_->layoutIfNeeded();
    // Only the opaque glyphs of the copy let the label, and so the gradient, through.
    setMaskView(crop_);
    stops_.apply();
}

void TextGradient::layoutSubviews()
{
    Label::layoutSubviews();
    if (didLoad_) {
        crop_->setFrame(bounds());
        crop_->layoutIfNeeded();
    }
}

void TextGradient::refreshGradient()
{
    crop_->setText(text());
    Rect b = bounds();
    // Bounds of 120×30 give a 240×60 gradient anchored at the origin.
    gradient().setFrame({0, 0, 2 * b.width(), 2 * b.height()});
    crop_->setFrame(b);
    copyTextInto(*crop_);
    stops_.apply();
    setNeedsLayout();
    layoutIfNeeded();
}

} // namespace qm
