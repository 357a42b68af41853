#pragma once
// One option of the style or colour grid: a square picture with the option's name in a
// small box under it. A picked option shows a white frame and a white name box.

#include "compose/catalogue/Datas.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "service/DiscoverValue.h"

#include <memory>

namespace qm {

class DiscoverPopPageCell : public CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kLabelHeight = 26; // the name box; the grid adds 34 per item
    static constexpr double kLabelGap = 8;
    static constexpr double kSelectionDuration = 0.25;
    static constexpr double kSelectedBorder = 3;

    DiscoverPopPageCell();

    bool didLoad() const { return didLoad_; }
    const std::shared_ptr<ImageView> imageV = std::make_shared<ImageView>();
    const std::shared_ptr<View> labelBox = std::make_shared<View>();
    const std::shared_ptr<Label> label = std::make_shared<Label>();
    // Stands in for an option without a picture.
    const std::shared_ptr<ImageView> placeholder = std::make_shared<ImageView>();
    // The page's option list; weak.
    std::weak_ptr<Datas<DiscoverValue::StyleItem>> model;

    // Shows visible option `row` of the list (nothing for a row it does not have).
    void configure(int row);
    // Whether the picture view shows a picture (false: the placeholder shows).
    bool hasPicture() const { return !imageV->image().isEmpty(); }

    void setSelected(bool selected) override;
    void prepareForReuse() override;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void load();
    void applySelection(bool selected);

    bool didLoad_ = false;
};

} // namespace qm
