/*
 * Lays out the FAQ rows. Each FaqRowView sizes its inner column to the full open height and places
 * the question and icon, both centred vertically, in a header above the answer. Clipping then
 * shows only as much as the row's height value allows. DiscoverFAQsLayout alternates rows and
 * 0.5-point dividers in a vertical stack inside a scroll view. The stack measures each arranged
 * view through arrangedHeight, and rows that are open when the width changes are re-measured
 * without animation.
 */
#include "compose/pages/DiscoverFAQsLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {
constexpr double kDividerHeight = 0.5;
} // namespace

FaqRowView::FaqRowView(const std::string& questionText, const std::string& answerText, View* listOwner)
    : height(listOwner, "rowHeight", kHeaderHeight)
{
    // Clipping hides the answer while the row is shorter than its column.
    setClipsToBounds(true);
    question->setText(questionText);
    question->setNumberOfLines(0);
    question->setFont(FontTable::shared().font("Gelion Medium", 16));
    question->setTextColor(paletteColor("White"));
    question->setUserInteractionEnabled(false);
    icon->setImage(iconNamed("Show"));
    icon->setRenderingMode(RenderingMode::Template);
    icon->setTintColor(paletteColor("Gray50"));
    icon->setContentMode(ContentMode::AspectFit);
    icon->setUserInteractionEnabled(false);
    header->addSubview(question);
    header->addSubview(icon);
    answer->setText(answerText);
    answer->setNumberOfLines(0);
    answer->setFont(FontTable::shared().font("Gelion Regular", 13));
    answer->setTextColor(paletteColor("Gray50"));
    answer->setUserInteractionEnabled(false);
    answerArea->addSubview(answer);
    column->addSubview(header);
    column->addSubview(answerArea);
    addSubview(column);
}

double FaqRowView::questionHeight(double width) const
{
    // The text width is at least 1, so a narrow row never measures at zero or below; a width of 20
    // gives 20 - 6 - 24 = -10, which becomes 1.
    const double textWidth = std::max(1.0, width - kIconGap - kIconSize);
    return question->text().empty() ? 0 : question->sizeThatFits({textWidth, 0}).height;
}

// A one-line question 20 points tall gets a 42-point header; a question 60 points tall gets 60.
double FaqRowView::headerHeight(double width) const { return std::max(kHeaderHeight, questionHeight(width)); }

double FaqRowView::expandedHeight(double width) const
{
    const double answerHeight = answer->text().empty() ? 0 : answer->sizeThatFits({std::max(1.0, width), 0}).height;
    // A 42-point header and a 50-point answer give 42 + 8 + 50 = 100.
    return headerHeight(width) + kAnswerGap + answerHeight;
}

void FaqRowView::layoutSubviews()
{
    const double width = bounds().size.width;
    const double headerH = headerHeight(width);
    const double questionH = questionHeight(width);
    const double expanded = expandedHeight(width);
    column->setFrame({0, 0, width, expanded});
    header->setFrame({0, 0, width, headerH});
    const double textWidth = std::max(0.0, width - kIconGap - kIconSize);
    question->setFrame({0, (headerH - questionH) / 2, textWidth, questionH});
    icon->setFrame({width - kIconSize, (headerH - kIconSize) / 2, kIconSize, kIconSize});
    // The answer area fills the column below the header and gap; it stays visible only while the
    // row's height reaches it.
    answerArea->setFrame({0, headerH + kAnswerGap, width, std::max(0.0, expanded - headerH - kAnswerGap)});
    answer->setFrame(answerArea->bounds());
}

DiscoverFAQsLayout::DiscoverFAQsLayout(std::string identifier, std::string title)
    : DiscoverPopPageLayout(std::move(identifier), std::move(title))
{
    scroll->showsVerticalScrollIndicator = false;
    scroll->showsHorizontalScrollIndicator = false;
    scroll->alwaysBounceVertical = true;
    scroll->setClipsToBounds(true);
    stack->setAxis(StackView::Axis::Vertical);
    stack->setSpacing(kRowSpacing);
    // The stack gives every arranged view the full row width and the height arrangedHeight reports
    // for it.
    stack->measure = [this](const View& view) { return Size{rowWidth(), arrangedHeight(view)}; };
    scroll->addSubview(stack);
    content->addSubview(scroll);
}

FaqRowView& DiscoverFAQsLayout::addRow(const std::string& question, const std::string& answer)
{
    auto row = std::make_shared<FaqRowView>(question, answer, this);
    auto divider = std::make_shared<View>();
    divider->setBackgroundColor(paletteColor("Divider"));
    divider->setUserInteractionEnabled(false);
    stack->addArrangedSubview(row);
    stack->addArrangedSubview(divider);
    // byView_ lets arrangedHeight tell rows from dividers.
    byView_[row.get()] = row.get();
    rows_.push_back(row);
    // Resetting to -1 makes the next layoutContent record the width without re-measuring open
    // rows.
    measuredWidth_ = -1;
    setNeedsLayout();
    return *row;
}

double DiscoverFAQsLayout::rowWidth() const { return std::max(0.0, content->bounds().size.width - 2 * kListInsetX); }

double DiscoverFAQsLayout::expandedHeight(size_t i) const
{
    return i < rows_.size() ? rows_[i]->expandedHeight(rowWidth()) : 0;
}

double DiscoverFAQsLayout::arrangedHeight(const View& view) const
{
    auto found = byView_.find(&view);
    if (found == byView_.end())
        return kDividerHeight;
    const FaqRowView& row = *found->second;
    // The row is never shorter than its question, so a long question stays whole while the row is
    // closed.
    return std::max(row.height.value(), row.questionHeight(rowWidth()));
}

double DiscoverFAQsLayout::preferredContentHeight(double) const
{
    // Every row closed, and room for answers to open without the sheet changing size; the
    // sheet gives no more than the window has, and the rest scrolls.
    const double rows = static_cast<double>(rows_.size());
    // Rows and dividers alternate, so n rows have 2n - 1 gaps. With 3 rows: 56 + 3 × 42.5 + 5 × 16
    // = 263.5, plus 240 gives 503.5, which is above 420. With no rows the spacing term is 0, and
    // 296 rises to 420.
    const double closed = 2 * kListInsetY + rows * (FaqRowView::kHeaderHeight + kDividerHeight) +
                          std::max(0.0, 2 * rows - 1) * kRowSpacing;
    return std::max(closed + kAnswerRoom, kLeastHeight);
}

void DiscoverFAQsLayout::layoutContent(const Rect& b)
{
    const Rect list{kListInsetX, kListInsetY, std::max(0.0, b.size.width - 2 * kListInsetX),
                    std::max(0.0, b.size.height - 2 * kListInsetY)};
    if (scroll->frame() != list)
        scroll->setFrame(list);
    const double width = rowWidth();
    // The first pass after addRow only records the width.
    if (width != measuredWidth_ && measuredWidth_ >= 0) {
        // The text wraps anew at another width: open rows take their new height.
        for (const auto& row : rows_)
            if (row->height.target() >= FaqRowView::kHeaderHeight + 1)
                View::performWithoutAnimation([&] { row->height = row->expandedHeight(width); });
    }
    measuredWidth_ = width;
    // The stack's fitting height sets both the stack's frame and the scroll content size, so a
    // list taller than the scroll frame scrolls.
    const Size fitting = stack->fittingSize();
    stack->setFrame({0, 0, width, fitting.height});
    stack->setNeedsLayout();
    scroll->setContentSize({width, fitting.height});
}

} // namespace qm
