#pragma once
// The shortcuts page's sheet: a scrolling list of rows, the keys on the left and what
// they do beside them, with dividers.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/views/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// One shortcut: its keys and what they do, wrapped to as many lines as that needs.
class ShortcutRowView : public View {
public:
    static constexpr double kKeysWidth = 108;
    static constexpr double kGap = 12;
    static constexpr double kPadding = 10; // above and below the text

    ShortcutRowView(const std::string& keys, const std::string& action);

    const std::shared_ptr<Label> keys;
    const std::shared_ptr<Label> action;

    // The row's height at a width; a query.
    double heightFor(double width) const;

protected:
    void layoutSubviews() override;
};

class DiscoverShortcutsLayout : public DiscoverPopPageLayout {
public:
    static constexpr double kListInsetY = 12;

    DiscoverShortcutsLayout();

    const std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>();
    const std::vector<std::shared_ptr<ShortcutRowView>>& rows() const { return rows_; }

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;

private:
    std::vector<std::shared_ptr<ShortcutRowView>> rows_;
    std::vector<std::shared_ptr<View>> dividers_;
};

} // namespace qm
