#pragma once
// A horizontal, scrollable row of text chips with optional icons: a removable list, a
// multiple or a single selection, shown as filled chips, a sliding highlight or borders.
// Selection changes and scrolling go to a weakly held delegate.

#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "platform/views/IndexPath.h"
#include "platform/views/Label.h"
#include "ui/tags/CollectionMode.h"
#include "ui/tags/TextCollectionCell.h"
#include "ui/tags/TextCollectionDelegate.h"
#include "ui/tags/UICollectionViewSpecial.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TextCollection : public View {
public:
    static constexpr const char* kCellIdentifier = "cell";
    // Icon every item gets when the owner gives fewer icons than items.
    static constexpr const char* kDefaultIconName = "SC-check";
    // Width of a row the prepared labels do not cover.
    static constexpr double kFallbackChipWidth = 80;
    // The highlight sits this far inside its chip on every side.
    static constexpr double kHighlightInset = 2;

    TextCollection();
    explicit TextCollection(const Rect& frame);
    ~TextCollection() override;

    // --- content and selection ---
    void setItems(std::vector<std::string> items, std::vector<Picture> icons, std::vector<Font> fonts);
    void configure(CollectionMode mode, CollectionPickStyle pickStyle, IndexPath singleIndex,
                   std::vector<IndexPath> multipleIndex);
    // Moves the list to the stored `contentOffset`; owners call it inside an animation.
    void applyContentOffset();

    const std::vector<std::string>& items() const { return items_; }
    const std::vector<std::shared_ptr<Label>>& labelItems() const { return labelItems_; }
    const std::vector<Picture>& iconItems() const { return iconItems_; }
    const std::vector<Font>& fontItems() const { return fontItems_; }
    UICollectionViewSpecial& collectionView() const { return *collectionView_; }
    CollectionMode collectionMode() const { return collectionMode_; }
    CollectionPickStyle collectionPickStyle() const { return collectionPickStyle_; }
    TextCollectionDelegate* delegate() const { return delegate_.lock().get(); }
    void setDelegate(std::weak_ptr<TextCollectionDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<IndexPath>& multipleIndex() const { return multipleIndex_; }
    const IndexPath& singleIndex() const { return singleIndex_; }
    View& selecterView() const { return *selecterView_; }
    double beginLead() const { return beginLead_; }
    double beginOffsetX() const { return beginOffsetX_; }
    Point contentOffset() const { return contentOffset_; }
    void setContentOffset(Point offset) { contentOffset_ = offset; }

    // --- look and behaviour (every setter but canSelect, insetTL and insetRB reloads) ---
    Point insetTL() const { return insetTL_; }
    // Left content inset := x, right := y.
    void setInsetTL(Point inset);
    Point insetRB() const { return insetRB_; }
    // Right content inset := x, bottom := y.
    void setInsetRB(Point inset);
    bool canSelect() const { return canSelect_; }
    void setCanSelect(bool on) { canSelect_ = on; }
    bool hasIconPositiveOnly() const { return hasIconPositiveOnly_; }
    void setHasIconPositiveOnly(bool on);
    bool hasLeftIcon() const { return hasLeftIcon_; }
    void setHasLeftIcon(bool on);
    bool hasRightIcon() const { return hasRightIcon_; }
    void setHasRightIcon(bool on);
    double cellWidth() const { return cellWidth_; }
    void setCellWidth(double w);
    double height() const { return height_; }
    void setHeight(double h);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double w);
    Color strokeColorPositive() const { return strokeColorPositive_; }
    void setStrokeColorPositive(Color c);
    Color strokeColorNegative() const { return strokeColorNegative_; }
    void setStrokeColorNegative(Color c);
    double cellHugSpace() const { return cellHugSpace_; }
    void setCellHugSpace(double s);
    double cellCornerRadius() const { return cellCornerRadius_; }
    void setCellCornerRadius(double r);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double s);
    Color itemColorPositive() const { return itemColorPositive_; }
    void setItemColorPositive(Color c);
    Color itemColorNegative() const { return itemColorNegative_; }
    void setItemColorNegative(Color c);
    std::optional<Color> deleteBColor() const { return deleteBColor_; }
    void setDeleteBColor(std::optional<Color> c);
    std::optional<Color> tintColorPositive() const { return tintColorPositive_; }
    void setTintColorPositive(std::optional<Color> c);
    std::optional<Color> tintColorNegative() const { return tintColorNegative_; }
    void setTintColorNegative(std::optional<Color> c);
    const Font& font() const { return font_; }
    void setFont(Font font);

    // --- list callbacks (the inner list asks through an adapter) ---
    int numberOfItems();
    CellRef cellForItem(const IndexPath& indexPath);
    void willDisplay(TextCollectionCell& cell, const IndexPath& indexPath);
    Size sizeForItem(int row) const;
    void scrollWillBeginDragging();
    void scrollDidScroll();

    // --- chip taps ---
    void removeCell(TextCollectionCell& cell, Point locationInCell);
    void selectSingleCell(TextCollectionCell& cell);
    void selectMultipleCell(TextCollectionCell& cell);

    // The chip corner radius: cellCornerRadius when positive, else half the height.
    double chipRadius() const;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;
    // Inside when inside the control or, by their own rule, inside the list's chips: a
    // remove badge overhanging the row takes its taps.
    bool pointInside(Point point, const Event* event) override;

private:
    class ListAdapter;
    void reload();
    void moveHighlight(const TextCollectionCell& cell);
    void markSelected(TextCollectionCell& cell);
    void markUnselected(TextCollectionCell& cell);
    std::vector<int> multipleRows() const;
    const Font& fontFor(size_t row) const;

    std::vector<std::string> items_;
    std::vector<std::shared_ptr<Label>> labelItems_;
    std::vector<Picture> iconItems_;
    std::vector<Font> fontItems_;
    std::shared_ptr<UICollectionViewSpecial> collectionView_;
    CollectionMode collectionMode_ = CollectionMode::sort;
    CollectionPickStyle collectionPickStyle_ = CollectionPickStyle::split;
    std::weak_ptr<TextCollectionDelegate> delegate_;
    std::vector<IndexPath> multipleIndex_;
    IndexPath singleIndex_{0, 1};
    std::shared_ptr<View> selecterView_;
    double beginLead_ = 0;
    double beginOffsetX_ = 0;
    Point insetTL_;
    Point insetRB_;
    bool canSelect_ = true;
    bool hasIconPositiveOnly_ = false;
    bool hasLeftIcon_ = false;
    bool hasRightIcon_ = false;
    double cellWidth_ = -1;
    double height_ = 27;
    double strokeWidth_ = 2;
    Color strokeColorPositive_;
    Color strokeColorNegative_;
    double cellHugSpace_ = 20;
    double cellCornerRadius_ = -1;
    double minimumLineSpacing_ = 8;
    Color itemColorPositive_;
    Color itemColorNegative_;
    std::optional<Color> deleteBColor_;
    std::optional<Color> tintColorPositive_;
    std::optional<Color> tintColorNegative_;
    Font font_;
    Point contentOffset_;
    std::shared_ptr<ListAdapter> adapter_;
    bool didLoad_ = false;
};

} // namespace qm
