/*
 * Builds and lays out one OptionRow: the outline box, the title, the gradient value text or a
 * picture, and a chevron. The constructor picks whether the value text or the picture shows.
 * setValue changes the text and lays the row out at once so the gradient fits it, and
 * layoutSubviews places the parts from the right edge leftward.
 */
#include "compose/advanced/OptionRow.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {

constexpr double kInset = 16;
constexpr double kChevron = 16;
constexpr double kPicture = 40;

} // namespace

OptionRow::OptionRow(const std::string& title, const std::string& identifier, bool showsPicture)
    : box(std::make_shared<BoxGradient>()), titleLabel(std::make_shared<Label>()),
      valueLabel(std::make_shared<TextGradient>()), picture(std::make_shared<ImageView>()),
      chevron(std::make_shared<ImageView>(Icons::shared().named("Show", {kChevron, kChevron}, 2))),
      showsPicture_(showsPicture)
{
    setRestorationIdentifier(identifier);
    // A starting frame kHeight tall and 300 wide, until its container sizes it.
    setFrame({0, 0, 300, kHeight});
    box->setIsStroke(true);
    box->setStrokeW(1);
    box->setCornerR(16);
    box->setUserInteractionEnabled(false);
    // Sets the closed outline colours before the box is shown.
    setOpen(false);
    // The box goes in first, so it is drawn behind the labels, picture and chevron.
    addSubview(box);

    titleLabel->setText(title);
    titleLabel->setFont(FontTable::shared().font("Gelion-Medium", 16));
    titleLabel->setTextColor(Color::white());
    titleLabel->setUserInteractionEnabled(false);
    addSubview(titleLabel);

    valueLabel->setFont(FontTable::shared().font("Gelion-SemiBold", 16));
    valueLabel->setTextAlignment(TextAlignment::Right);
    valueLabel->setFirstColor(paletteColor("Gradient_1"));
    valueLabel->setSecondColor(paletteColor("Gradient_2"));
    valueLabel->setUserInteractionEnabled(false);
    // Only one of the value text and the picture is visible, chosen once by showsPicture; both
    // still get frames in layoutSubviews.
    valueLabel->setHidden(showsPicture);
    addSubview(valueLabel);

    picture->setContentMode(ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    picture->layer().setCornerRadius(8);
    picture->layer().setContinuousCorners(true);
    picture->setUserInteractionEnabled(false);
    picture->setHidden(!showsPicture);
    addSubview(picture);

    // Turns the Show icon a quarter turn counter-clockwise.
    chevron->setTransform(AffineTransform::rotation(-1.5707963267948966));
    // Template rendering lets the Gray50 tint colour the icon.
    chevron->setRenderingMode(RenderingMode::Template);
    chevron->setTintColor(paletteColor("Gray50"));
    chevron->setUserInteractionEnabled(false);
    addSubview(chevron);
}

void OptionRow::setOpen(bool open)
{
    box->setFirstColor(paletteColor(open ? "Gradient_1" : "Stroke"));
    box->setSecondColor(paletteColor(open ? "Gradient_2" : "Stroke"));
}

void OptionRow::setValue(const std::string& text)
{
    valueLabel->setText(text);
    // Layout runs right away, before refreshGradient, so the gradient is redrawn over the label's
    // new frame for the new text.
    setNeedsLayout();
    layoutIfNeeded();
    valueLabel->refreshGradient();
}

void OptionRow::layoutSubviews()
{
    const Rect b = bounds();
    box->setFrame(b);
    chevron->setBounds({0, 0, kChevron, kChevron});
    chevron->setCenter({b.maxX() - kInset - kChevron / 2, b.midY()});
    // Worked example, a row 358 wide: the chevron centres 24 from the right (x 334), the value
    // ends at valueRight 318, and the title takes its natural width up to 55% of the row (196.9).
    const double valueRight = b.maxX() - kInset - kChevron - 8;
    const double titleWidth = std::min(titleLabel->sizeThatFits({0, 0}).width, b.width() * 0.55);
    titleLabel->setFrame({kInset, 0, titleWidth, b.height()});
    const double valueLeft = kInset + titleWidth + 8;
    // The value keeps its natural width but no more than the room between the title and the
    // chevron, right-aligned against valueRight; when the title leaves no room the width is 0.
    const double valueWidth = std::min(valueLabel->sizeThatFits({0, 0}).width, std::max(0.0, valueRight - valueLeft));
    valueLabel->setFrame({valueRight - valueWidth, 0, valueWidth, b.height()});
    // The 40-point picture is right-aligned at the same valueRight and vertically centred: x 278,
    // y 8 to 48 in a row 56 tall.
    picture->setFrame({valueRight - kPicture, b.midY() - kPicture / 2, kPicture, kPicture});
}

} // namespace qm
