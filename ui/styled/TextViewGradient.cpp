/*
 * Gives a text view a gradient fill the same way the label version does. On the first drawing a
 * gradient layer goes under the content, and a non-editable copy of the text on a clear background
 * masks the view. gradientFrame sizes the gradient for both the first drawing and refreshGradient.
 * setTextColor keeps the mask's text colour in step with the view's.
 */
#include "ui/styled/TextViewGradient.h"

namespace qm {

TextViewGradient::TextViewGradient() = default;
TextViewGradient::TextViewGradient(const Rect& frame) : TextViewGradient() { setFrame(frame); }

void TextViewGradient::copyTextInto(TextView& to) const
{
    to.setText(text());
    to.setFont(font());
    to.setTextInsets(textInsets());
    to.setTextColor(textColor());
}

Rect TextViewGradient::gradientFrame() const
{
    Rect b = bounds();
    // Bounds of 300×100 give a 300×500 gradient from the top-left corner.
    return {0, 0, b.width(), 5 * b.height()};
}

void TextViewGradient::setTextColor(Color c)
{
    TextView::setTextColor(c);
    crop_->setTextColor(c);
}

void TextViewGradient::draw(const Rect& rect)
{
    TextView::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    layer().addSublayer(stops_.gradientRef());
    addSubview(crop_);
    gradient().setFrame(gradientFrame());
    crop_->setFrame(bounds());
    copyTextInto(*crop_);
    // With a clear background, only the copy's glyphs carry alpha, so only they let the gradient
    // through the mask.
    crop_->setBackgroundColor(Color::clear());
    crop_->setEditable(false);
    crop_->layoutIfNeeded();
    setMaskView(crop_);
    stops_.apply();
}

void TextViewGradient::refreshGradient()
{
    crop_->setText(text());
    gradient().setFrame(gradientFrame());
    crop_->setFrame(bounds());
    copyTextInto(*crop_);
    stops_.apply();
    setNeedsLayout();
    layoutIfNeeded();
    // The mask copy is laid out again after the view's own pass, so it matches the bounds just
    // set.
    crop_->layoutIfNeeded();
}

} // namespace qm
