#pragma once
// The advanced settings' sampler list: a titled dark list whose selected row carries a
// check mark, opened against the control that asked for it; reports the chosen row or -1
// and closes itself.

#include "platform/views/Label.h"
#include "ui/menus/AnchoredDrop.h"

namespace qm {

class DiscoverDrop : public AnchoredDrop {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kPadding = 12;         // title from the body's edges, rows under the title
    static constexpr double kTextTrailing = 44;    // room for the check mark
    static constexpr double kCheckSize = 20;

    std::shared_ptr<Label> label; // the title
    int previousSelect = 0;
    std::string title;

protected:
    Size naturalSize(double maxWidth) override;
    double bottomFromSourceTop() const override { return 10; }
    void build() override;
    void layoutBody() override;

private:
    double titleHeight(double width) const;
};

// Opens a new list titled `title` with `entries`, the row `selected` checked, against
// `source` inside `host`; it removes itself once it has reported through `completion`.
std::shared_ptr<DiscoverDrop> showDiscoverDrop(View& source, std::string title, std::vector<std::string> entries,
                                               int selected, std::function<void(int)> completion, View& host);

} // namespace qm
