/*
 * Builds the edit screen's enhance list on top of AnchoredDrop: one light pill row per entry in
 * `strings`, stacked with fixed spacing inside a scroll area inset from the dark body. The body's
 * natural width follows the widest entry's text, and its height follows the rows. showEditDrop
 * fills in the source, completion and entries, and calls open last.
 */
#include "ui/menus/EditDrop.h"

#include "platform/graphics/Palette.h"
#include "platform/views/Label.h"
#include "ui/styled/TapHighlight.h"

#include <algorithm>

namespace qm {

namespace {

// One entry: a pill with its text centred between the side insets.
class EditDropRow : public View {
public:
    explicit EditDropRow(const std::string& text)
    {
        setBackgroundColor(paletteColor("Label"));
        // Half the row height rounds both ends fully: 32 gives a 16-point radius.
        layer().setCornerRadius(EditDrop::kRowHeight / 2);
        layer().setContinuousCorners(true);
        label = std::make_shared<Label>();
        label->setText(text);
        label->setTextAlignment(TextAlignment::Center);
        label->setFont("Gelion-SemiBold", 14);
        // Dark text on the light pill: the secondary grey is made for dark surfaces and
        // cannot also be read on "Label".
        label->setTextColor(paletteColor("Block"));
        label->setUserInteractionEnabled(false);
        addSubview(label);
    }
    std::shared_ptr<Label> label;

protected:
    void layoutSubviews() override
    {
        Rect b = bounds();
        label->setFrame({EditDrop::kTextInset, 0, std::max(0.0, b.width() - 2 * EditDrop::kTextInset), b.height()});
    }
};

} // namespace

void EditDrop::build()
{
    setBackgroundColor(paletteColor("Block"));
    stack->setSpacing(kRowSpacing);
    arrow->setTintColor(paletteColor("Block"));
    // The arrow is tinted but left fully transparent, so this list shows no visible pointer at its
    // source.
    arrow->setAlpha(0);
    for (const auto& text : strings) {
        auto row = std::make_shared<EditDropRow>(text);
        // `buttons` gets the rows in entry order, and naturalSize measures through it.
        attachTap(*row);
        stack->addArrangedSubview(row);
        buttons.push_back(row);
    }
}

Size EditDrop::naturalSize(double maxWidth)
{
    (void)maxWidth;
    double widest = 0;
    for (const auto& row : buttons)
        widest = std::max(widest, static_cast<EditDropRow&>(*row).label->sizeThatFits({0, 0}).width);
    // `maxWidth` is ignored, so long text is not capped. Example: widest text 100.3 gives ceil
    // 101, plus 42 of text insets and 20 of body insets, for a width of 163.
    return {std::ceil(widest) + 2 * kTextInset + 2 * kInset, rowsHeight(kRowHeight) + 2 * kInset};
}

void EditDrop::layoutBody()
{
    Rect b = bounds();
    double rowsWidth = std::max(0.0, b.width() - 2 * kInset);
    double rows = rowsHeight(kRowHeight);
    // The scroll area may be shorter than the rows. Its content size is always the full rows
    // height, so any overflow scrolls.
    scroll->setFrame({kInset, kInset, rowsWidth, std::max(0.0, b.height() - 2 * kInset)});
    scroll->setContentSize({rowsWidth, rows});
    stack->setFrame({0, 0, rowsWidth, rows});
}

void EditDrop::pressFeedback(View& row)
{
    tapHighlight(row, paletteColor("Black"));
}

std::shared_ptr<EditDrop> showEditDrop(View& source, std::vector<std::string> entries,
                                       std::function<void(int)> completion, View& host)
{
    auto drop = std::make_shared<EditDrop>();
    drop->view = source.weak_from_this();
    drop->completion = std::move(completion);
    drop->strings = std::move(entries);
    // Every field is set before open, which comes last.
    drop->open(host);
    return drop;
}

} // namespace qm
