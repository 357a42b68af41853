#pragma once
// The edit screen's enhance menu: a dark rounded list of pill-shaped entries opened above
// the control that asked for it; reports the chosen entry or -1 and closes itself.

#include "ui/menus/AnchoredDrop.h"

namespace qm {

class EditDrop : public AnchoredDrop {
public:
    static constexpr double kRowHeight = 32;
    static constexpr double kRowSpacing = 10;
    static constexpr double kInset = 10;     // scroll area inside the body
    static constexpr double kTextInset = 21; // row text from both row edges

protected:
    Size naturalSize(double maxWidth) override;
    double bottomFromSourceTop() const override { return -20; }
    void build() override;
    void layoutBody() override;
    void pressFeedback(View& row) override;
};

// Opens a new list of `entries` above `source` inside `host`; the list removes itself once
// it has reported through `completion`. The owner need not keep the answer.
std::shared_ptr<EditDrop> showEditDrop(View& source, std::vector<std::string> entries,
                                       std::function<void(int)> completion, View& host);

} // namespace qm
