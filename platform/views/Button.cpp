/*
 * Keeps per-state titles, title colours and images in maps and pushes the entries for the current
 * state into an owned label and image view. Every setter and every state change goes through
 * restyle, which picks the current state's entry, falls back to the normal one and asks for
 * layout. Layout centres the image and then the title as one row, with a gap only when both have
 * width, and narrows the title when the row is too wide.
 */
#include "platform/views/Button.h"

#include "platform/graphics/FontTable.h"

namespace qm {

Button::Button() : titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>())
{
    // The subviews do not take interaction, so touches land on the button itself.
    titleLabel_->setUserInteractionEnabled(false);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(FontTable::shared().system(15));
    imageView_->setUserInteractionEnabled(false);
    imageView_->setContentMode(ContentMode::AspectFit);
    // Seeding the normal colour lets titleColor's fallback to colors_.at(Normal) find an entry.
    colors_[ControlState::Normal] = Color::white();
    addSubview(imageView_);
    addSubview(titleLabel_);
    restyle();
}

Button::Button(const Rect& frame) : Button() { setFrame(frame); }

// Checked in priority order: a disabled button reports Disabled even while pressed or selected,
// and a pressed one reports Highlighted before Selected.
ControlState Button::state() const
{
    if (!isEnabled())
        return ControlState::Disabled;
    if (isHighlighted())
        return ControlState::Highlighted;
    if (isSelected())
        return ControlState::Selected;
    return ControlState::Normal;
}

void Button::setTitle(std::string title, ControlState state)
{
    titles_[state] = std::move(title);
    restyle();
}

std::string Button::title(ControlState state) const
{
    if (auto it = titles_.find(state); it != titles_.end())
        return it->second;
    auto it = titles_.find(ControlState::Normal);
    // An empty string when neither the state nor Normal has a title.
    return it != titles_.end() ? it->second : std::string();
}

void Button::setTitleColor(Color color, ControlState state)
{
    colors_[state] = color;
    restyle();
}

Color Button::titleColor(ControlState state) const
{
    if (auto it = colors_.find(state); it != colors_.end())
        return it->second;
    // The Normal entry set in the constructor is what this lookup finds for states with no colour
    // of their own.
    return colors_.at(ControlState::Normal);
}

void Button::setImage(Picture picture, ControlState state)
{
    images_[state] = std::move(picture);
    restyle();
}

void Button::setImageTitleSpacing(double spacing)
{
    spacing_ = spacing;
    setNeedsLayout();
}

void Button::restyle()
{
    ControlState s = state();
    titleLabel_->setText(title(s));
    titleLabel_->setTextColor(titleColor(s));
    auto img = images_.find(s);
    if (img == images_.end())
        img = images_.find(ControlState::Normal);
    // With no image for the state or for Normal, an empty picture clears the image view.
    imageView_->setImage(img != images_.end() ? img->second : Picture());
    // Without a colour of its own for the pressed state, pressing dims the content.
    bool dim = s == ControlState::Highlighted && !colors_.count(ControlState::Highlighted);
    titleLabel_->setAlpha(dim ? 0.5 : 1);
    imageView_->setAlpha(dim ? 0.5 : 1);
    setNeedsLayout();
}

Size Button::intrinsicContentSize() const
{
    // An empty title or image adds no size and drops the gap. For example, a 40x18 title, a 16x16
    // image and spacing 4 give 60x18.
    Size t = titleLabel_->text().empty() ? Size{0, 0} : titleLabel_->sizeThatFits({0, 0});
    Size i = imageView_->image().isEmpty() ? Size{0, 0} : imageView_->intrinsicSize();
    double gap = (t.width > 0 && i.width > 0) ? spacing_ : 0;
    return {t.width + i.width + gap, std::max(t.height, i.height)};
}

void Button::layoutSubviews()
{
    Rect b = bounds();
    Size t = titleLabel_->text().empty() ? Size{0, 0} : titleLabel_->sizeThatFits({0, 0});
    Size i = imageView_->image().isEmpty() ? Size{0, 0} : imageView_->intrinsicSize();
    double gap = (t.width > 0 && i.width > 0) ? spacing_ : 0;
    // The title gives way when both do not fit.
    t.width = std::min(t.width, std::max(0.0, b.width() - i.width - gap));
    // Example: bounds 0 to 100 wide, image 16, gap 4, title 40 gives x = 50 - 30 = 20. The image
    // sits at 20 and the title at 40.
    double x = b.midX() - (i.width + gap + t.width) / 2;
    imageView_->setFrame({x, b.midY() - i.height / 2, i.width, i.height});
    // The title takes the full height while the image is centred at its own height.
    titleLabel_->setFrame({x + i.width + gap, b.minY(), t.width, b.height()});
}

} // namespace qm
