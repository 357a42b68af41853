/*
 * Makes the prompt screens' secondary buttons and widens a small button's touch area. Both makers
 * give 40-point-high buttons a corner radius of half their height, so their ends are fully round.
 * pillWidth answers the width a pill's content needs. PromptButton's pointInside grows the hit
 * rectangle evenly on each side until it reaches kMinTouchSide.
 */
#include "compose/editing/PromptControls.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {

constexpr double kPillHeight = 40;
constexpr double kPillPadding = 14;
constexpr double kIconSide = 24;

} // namespace

bool PromptButton::pointInside(Point point, const Event* event)
{
    const Rect b = bounds();
    // Takes half the shortfall on each side: a 40 x 40 button gets dx = dy = 2 and answers touches
    // over 44 x 44, while sides already 44 or longer add nothing.
    const double dx = std::max(0.0, (kMinTouchSide - b.width()) / 2);
    const double dy = std::max(0.0, (kMinTouchSide - b.height()) / 2);
    if (dx == 0 && dy == 0)
        return Button::pointInside(point, event);
    return Rect{b.x() - dx, b.y() - dy, b.width() + 2 * dx, b.height() + 2 * dy}.contains(point);
}

std::shared_ptr<PromptButton> makePillButton(const std::string& title, std::string_view icon,
                                             const std::string& identifier)
{
    auto button = std::make_shared<PromptButton>();
    button->setFrame({0, 0, 100, kPillHeight});
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setFont(FontTable::shared().font("Gelion-Medium", 14));
    button->setImage(Icons::shared().named(icon, {18, 18}, 2));
    button->setImageTitleSpacing(6);
    button->setBackgroundColor(paletteColor("Block 2"));
    button->layer().setBorderColor(paletteColor("Stroke"));
    button->layer().setBorderWidth(1);
    button->layer().setCornerRadius(kPillHeight / 2);
    button->layer().setContinuousCorners(true);
    button->setRestorationIdentifier(identifier);
    return button;
}

std::shared_ptr<PromptButton> makeIconButton(std::string_view icon, const std::string& identifier)
{
    auto button = std::make_shared<PromptButton>();
    button->setFrame({0, 0, kPillHeight, kPillHeight});
    button->setImage(Icons::shared().named(icon, {kIconSide, kIconSide}, 2));
    button->setBackgroundColor(paletteColor("Block 2"));
    button->layer().setCornerRadius(kPillHeight / 2);
    button->setRestorationIdentifier(identifier);
    return button;
}

// Takes the button's own content width and adds kPillPadding on each side: content 80 wide gives
// 80 + 28 = 108.
double pillWidth(const Button& button) { return button.intrinsicContentSize().width + 2 * kPillPadding; }

} // namespace qm
