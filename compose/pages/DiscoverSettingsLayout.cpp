/*
 * Builds the settings sheet: five SettingsRow controls stacked in a column, a thin divider between
 * each pair of neighbours, and a centred footer label carrying the build's version. The
 * constructor adds every subview to the inherited content view once, so layoutContent only moves
 * frames and can run again on each resize. preferredContentHeight returns the same
 * rows-plus-footer total that layoutContent stacks.
 */
#include "compose/pages/DiscoverSettingsLayout.h"

#include "compose/pages/PageStyle.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>
#include <numbers>

namespace qm {

namespace {
// Height kept for the version footer, both in preferredContentHeight and as the footer's frame
// height.
constexpr double kFooterHeight = 40;
} // namespace

#ifndef QUILLMERE_VERSION
#error "the build passes QUILLMERE_VERSION to this file"
#endif

// Returns the string compiled in through QUILLMERE_VERSION; the #error above stops the build when
// the macro is missing, so the footer always has a version to show.
const char* DiscoverSettingsLayout::version()
{
    return QUILLMERE_VERSION;
}

SettingsRow::SettingsRow(std::string identifier, std::string_view iconName, std::string title)
{
    setRestorationIdentifier(std::move(identifier));
    setBackgroundColor(paletteColor("Block"));
    layer().setCornerRadius(12);
    layer().setContinuousCorners(true);
    // The label first: the press flash tints a row's first label.
    label->setText(std::move(title));
    label->setFont(FontTable::shared().font("Gelion-Medium", 16));
    label->setTextColor(paletteColor("White"));
    // Subviews take no touches, so a press anywhere on the row reaches the row control itself.
    label->setUserInteractionEnabled(false);
    addSubview(label);
    icon->setImage(iconNamed(iconName));
    icon->setRenderingMode(RenderingMode::Template);
    icon->setTintColor(paletteColor("White"));
    icon->setContentMode(ContentMode::Center);
    icon->setUserInteractionEnabled(false);
    addSubview(icon);
    chevron->setImage(iconNamed("Back"));
    chevron->setRenderingMode(RenderingMode::Template);
    chevron->setTintColor(paletteColor("Gray50"));
    chevron->setContentMode(ContentMode::Center);
    // The "Back" icon turned half a circle (pi radians) so it points the opposite way, as a
    // forward chevron.
    chevron->setTransform(AffineTransform::rotation(std::numbers::pi));
    chevron->setUserInteractionEnabled(false);
    addSubview(chevron);
}

// Icon is 24 by 24 at x 8, centred vertically; the chevron is centred 20 points in from the right
// edge; the label starts at 48 and leaves 40 on the right for the chevron. For a row 359 wide the
// label gets 359 - 48 - 40 = 271; the zero floor keeps a very narrow row from giving it a negative
// width.
void SettingsRow::layoutSubviews()
{
    const Rect b = bounds();
    icon->setFrame({8, b.midY() - 12, 24, 24});
    chevron->setBounds({0, 0, 24, 24});
    chevron->setCenter({b.maxX() - 20, b.midY()});
    label->setFrame({48, 0, std::max(0.0, b.size.width - 48 - 40), b.size.height});
}

// rows lists the five rows in display order, and both layout passes walk it; the footer reads
// "Quillmere " followed by version().
DiscoverSettingsLayout::DiscoverSettingsLayout()
    : DiscoverPopPageLayout("settings", "Settings"),
      shareB(std::make_shared<SettingsRow>("shareB", "Share", "Share the app")),
      feedbackB(std::make_shared<SettingsRow>("feedbackB", "Mail", "Send feedback")),
      followB(std::make_shared<SettingsRow>("followB", "Heart", "Follow us")),
      faqsB(std::make_shared<SettingsRow>("faqsB", "Question", "FAQ")),
      shortcutsB(std::make_shared<SettingsRow>("shortcutsB", "Adjust", "Shortcuts")),
      rows{shareB, feedbackB, followB, faqsB, shortcutsB},
      footer(page_style::label(std::string("Quillmere ") + version(), "Gelion-Medium", 12, "Gray50"))
{
    // A divider follows every row but the last, so dividers_ ends with rows.size() - 1 entries and
    // divider i belongs under row i.
    for (size_t i = 0; i < rows.size(); ++i) {
        content->addSubview(rows[i]);
        if (i + 1 < rows.size()) {
            auto divider = std::make_shared<View>();
            divider->setBackgroundColor(paletteColor("Divider"));
            divider->setUserInteractionEnabled(false);
            content->addSubview(divider);
            dividers_.push_back(divider);
        }
    }
    footer->setTextAlignment(TextAlignment::Center);
    content->addSubview(footer);
}

// Width plays no part: 5 rows × 56 + 40 = 320.
double DiscoverSettingsLayout::preferredContentHeight(double) const
{
    return static_cast<double>(rows.size()) * SettingsRow::kHeight + kFooterHeight;
}

// Each row reaches 8 points past both side margins (inner + 16), so its rounded background sticks
// out while its icon, at x 8 inside the row, lines up with the margin. Divider i lies on the
// bottom half point of row i and starts at kSideMargin + 40, the x where the row's label begins,
// ending at the right margin.
void DiscoverSettingsLayout::layoutContent(const Rect& b)
{
    const double inner = b.size.width - 2 * kSideMargin;
    double y = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setFrame({kSideMargin - 8, y, inner + 16, SettingsRow::kHeight});
        y += SettingsRow::kHeight;
        if (i < dividers_.size())
            dividers_[i]->setFrame({kSideMargin + 40, y - 0.5, inner - 40, 0.5});
    }
    // The footer sits right under the last row but is pulled up to stay inside the bounds when
    // they are short: with rows ending at 280 and a height of 300 it goes to min(280, 300 - 40) =
    // 260.
    footer->setFrame({kSideMargin, std::min(y, std::max(0.0, b.size.height - kFooterHeight)), inner, kFooterHeight});
}

} // namespace qm
