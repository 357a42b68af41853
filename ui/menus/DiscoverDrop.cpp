/*
 * Implements a titled drop-down on top of AnchoredDrop. build adds a wrapping title label above
 * the rows and gives the previously chosen entry a check mark on its trailing side. naturalSize
 * takes the wider of the title's natural width and the widest row text plus its paddings. The
 * height is all rows plus the wrapped title and two paddings. layoutBody puts the title at the top
 * and the rows in a scroll view below, which scrolls when the body is capped. showDiscoverDrop
 * fills the fields and opens the list.
 */
#include "ui/menus/DiscoverDrop.h"

#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Window.h"

#include <algorithm>

namespace qm {

namespace {

// One entry: text on the leading side, the check mark on the trailing side when selected.
class DiscoverDropRow : public View {
public:
    DiscoverDropRow(const std::string& text, bool selected, double scale)
    {
        label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(Font::system(12, Font::Weight::Semibold));
        label->setTextColor(paletteColor("White"));
        label->setUserInteractionEnabled(false);
        addSubview(label);
        // Only the selected row gets a check image view; the others leave check empty.
        if (selected) {
            check = std::make_shared<ImageView>(iconNamed("Checkmark", scale));
            check->setRenderingMode(RenderingMode::Template);
            check->setContentMode(ContentMode::AspectFit);
            check->setTintColor(paletteColor("White"));
            check->setUserInteractionEnabled(false);
            addSubview(check);
        }
    }
    std::shared_ptr<Label> label;
    std::shared_ptr<ImageView> check;

protected:
    void layoutSubviews() override
    {
        Rect b = bounds();
        const double k = DiscoverDrop::kPadding;
        // The text stops kTextTrailing short of the right edge, which leaves room for a check
        // mark.
        label->setFrame({k, 0, std::max(0.0, b.width() - k - DiscoverDrop::kTextTrailing), b.height()});
        if (check)
            check->setFrame({b.width() - k - DiscoverDrop::kCheckSize, (b.height() - DiscoverDrop::kCheckSize) / 2,
                             DiscoverDrop::kCheckSize, DiscoverDrop::kCheckSize});
    }
};

} // namespace

void DiscoverDrop::build()
{
    setBackgroundColor(paletteColor("Block 2"));
    // The body ends over its source, often a control of the same grey: a frame and a
    // pointer in the border colour keep it apart.
    layer().setBorderWidth(1);
    layer().setBorderColor(paletteColor("Stroke"));
    // With no spacing, the rows' total is simply the row count times kRowHeight.
    stack->setSpacing(0);
    arrow->setTintColor(paletteColor("Stroke"));
    label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setText(title);
    label->setFont(Font::system(10, Font::Weight::Medium));
    label->setTextColor(paletteColor("Gray50"));
    label->setUserInteractionEnabled(false);
    block->addSubview(label);
    double scale = window() ? window()->scale() : 2.0;
    for (size_t i = 0; i < strings.size(); ++i) {
        // The selected row is the one whose index equals previousSelect; a selection outside the
        // entries marks no row.
        auto row = std::make_shared<DiscoverDropRow>(strings[i], int(i) == previousSelect, scale);
        attachTap(*row);
        stack->addArrangedSubview(row);
        buttons.push_back(row);
    }
}

double DiscoverDrop::titleHeight(double width) const
{
    // Measured at the wrap width inside both paddings and kept at least 1, so a narrow body still
    // yields a wrapped height.
    return std::ceil(label->sizeThatFits({std::max(1.0, width - 2 * kPadding), 0}).height);
}

Size DiscoverDrop::naturalSize(double maxWidth)
{
    double widest = std::ceil(label->sizeThatFits({0, 0}).width) + 2 * kPadding;
    for (const auto& row : buttons)
        widest = std::max(widest, std::ceil(static_cast<DiscoverDropRow&>(*row).label->sizeThatFits({0, 0}).width) +
                                      kPadding + kTextTrailing);
    double width = std::min(widest, maxWidth);
    // The two paddings sit above the title and between the title and the rows; the last row ends
    // at the body's bottom.
    return {width, rowsHeight(kRowHeight) + titleHeight(width) + 2 * kPadding};
}

void DiscoverDrop::layoutBody()
{
    Rect b = bounds();
    double titleH = titleHeight(b.width());
    label->setFrame({kPadding, kPadding, std::max(0.0, b.width() - 2 * kPadding), titleH});
    double top = kPadding + titleH + kPadding;
    double rows = rowsHeight(kRowHeight);
    // The scroll view takes whatever height is left, and the content size keeps all rows
    // scrollable when the body has been capped.
    scroll->setFrame({0, top, b.width(), std::max(0.0, b.height() - top)});
    scroll->setContentSize({b.width(), rows});
    stack->setFrame({0, 0, b.width(), rows});
}

std::shared_ptr<DiscoverDrop> showDiscoverDrop(View& source, std::string title, std::vector<std::string> entries,
                                               int selected, std::function<void(int)> completion, View& host)
{
    auto drop = std::make_shared<DiscoverDrop>();
    // The source is held weakly, so the list does not keep it alive.
    drop->view = source.weak_from_this();
    drop->completion = std::move(completion);
    drop->title = std::move(title);
    drop->strings = std::move(entries);
    drop->previousSelect = selected;
    // open runs last, because build reads strings, title and previousSelect.
    drop->open(host);
    return drop;
}

} // namespace qm
