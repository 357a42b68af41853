#pragma once
// The FAQ (and guide) page's sheet: a scrolling column of question rows, each 42 points
// high while closed and as tall as its question and answer while open, with dividers.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/StackView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// One question and its answer.
class FaqRowView : public View {
public:
    static constexpr double kHeaderHeight = 42;
    static constexpr double kAnswerGap = 8;
    static constexpr double kIconSize = 24;
    static constexpr double kIconGap = 6;

    FaqRowView(const std::string& question, const std::string& answer, View* listOwner);

    // The header (question and icon) above the answer area.
    const std::shared_ptr<View> column = std::make_shared<View>();
    const std::shared_ptr<View> header = std::make_shared<View>();
    const std::shared_ptr<Label> question = std::make_shared<Label>();
    const std::shared_ptr<ImageView> icon = std::make_shared<ImageView>();
    const std::shared_ptr<View> answerArea = std::make_shared<View>();
    const std::shared_ptr<Label> answer = std::make_shared<Label>();
    // The row's height: 42 closed, expandedHeight open (the row never gets shorter than
    // its question).
    LayoutValue height;

    // Heights at a row width; a query.
    double questionHeight(double width) const;
    double headerHeight(double width) const;
    // The header, the gap and the answer.
    double expandedHeight(double width) const;

protected:
    void layoutSubviews() override;
};

class DiscoverFAQsLayout : public DiscoverPopPageLayout {
public:
    static constexpr double kListInsetX = 16;
    static constexpr double kListInsetY = 28;
    static constexpr double kRowSpacing = 16;
    static constexpr double kAnswerRoom = 240;
    static constexpr double kLeastHeight = 420;

    DiscoverFAQsLayout(std::string identifier, std::string title);

    // The area that holds the list.
    View& contentV() const { return *content; }
    const std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>();
    const std::shared_ptr<StackView> stack = std::make_shared<StackView>();

    // Appends a row and its divider to the list; answers the row.
    FaqRowView& addRow(const std::string& question, const std::string& answer);
    const std::vector<std::shared_ptr<FaqRowView>>& rows() const { return rows_; }
    // The width the rows are laid out at (the list's width).
    double rowWidth() const;
    // Row i's expanded height at the current width (0 for a row it does not have).
    double expandedHeight(size_t i) const;

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;

private:
    // The on-screen height of an arranged view of the stack.
    double arrangedHeight(const View& view) const;

    std::vector<std::shared_ptr<FaqRowView>> rows_;
    std::map<const View*, FaqRowView*> byView_;
    double measuredWidth_ = -1;
};

} // namespace qm
