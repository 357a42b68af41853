#pragma once
// The style (or colour) page's sheet: a search field, the "Clear All" pill with the count
// of picks, and a three-column grid of options.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/TextField.h"

namespace qm {

class DiscoverStyleLayout : public DiscoverPopPageLayout {
public:
    static constexpr int kColumns = 3;
    static constexpr double kColumnGap = 10;
    static constexpr double kLineSpacing = 20;
    static constexpr double kBottomInset = 20;
    static constexpr double kSearchHeight = 40;
    static constexpr double kClearHeight = 32;

    DiscoverStyleLayout(std::string identifier, std::string title, std::string searchPlaceholder);

    const std::shared_ptr<TextField> search = std::make_shared<TextField>();
    // The "Clear All" pill and its text.
    const std::shared_ptr<View> clearBox = std::make_shared<View>();
    const std::shared_ptr<Label> clearText = std::make_shared<Label>();
    const std::shared_ptr<FlowLayout> gridLayout = std::make_shared<FlowLayout>();
    const std::shared_ptr<CollectionView> col;

    // Item size in a grid `gridWidth` wide: three columns, the name under each picture.
    static Size itemSize(double gridWidth);

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;
};

} // namespace qm
