#pragma once
// The masonry image grid: a vertically scrolling collection of picture cards whose
// heights follow their pictures. It is its own data source, delegate and height
// provider, asks its content source (`colDelegate`) for what the cards show, and has a
// delete mode entered by a long press on a card.

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/views/CollectionView.h"
#include "ui/grid/ImageCollectionDelegate.h"
#include "ui/grid/ImageCollectionLayout.h"

#include <memory>

namespace qm {

class ImageCollectionCell;

// Posted inside the grid's batch update, just before a confirmed card is removed. The
// object is std::pair<int, std::string>: the row and the card's restoration identifier.
inline constexpr const char* kImageCollectionDelete = "imageCollection.delete";

class ImageCollection : public CollectionView,
                        public ImageCollectionLayoutDelegate,
                        public CollectionViewDataSource,
                        public CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cell";
    // Name of the tap recogniser that leaves delete mode.
    static constexpr const char* kHiderName = "hider";

    // Without a layout, a masonry layout.
    explicit ImageCollection(const Rect& frame = {}, std::shared_ptr<CollectionViewLayout> layout = nullptr);
    ~ImageCollection() override;

    std::weak_ptr<ImageCollectionDelegate> colDelegate;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate;
    // Columns and text height assumed by the card height.
    int numberOfColumn = 2;
    double labelHeight = 28;
    // Between the lines of a label and between the labels of a card.
    double labelLineSpacing = 0;
    int numberOfLabelLines = 2;
    TextAlignment textAlignment = TextAlignment::Left;
    Font fontCell = Font::system(17);
    bool onDeleteting = false;

    double topInset() const { return topInset_; }
    // Also makes it the top content inset.
    void setTopInset(double inset);

    // The item count of the one section; set it, then reload.
    using CollectionView::numberOfItems;
    int numberOfItems() const { return numberOfItems_; }
    void setNumberOfItems(int count) { numberOfItems_ = count; }

    // Delete mode: every visible card shows its delete button and a tap on the grid
    // (the "hider" recogniser) leaves the mode.
    void enterDeleteMode();
    void hideDelete();

    // Card size for a row: the width w the card height assumes and the height of a card
    // whose picture keeps its aspect ratio at width w + 32.
    Size itemSize(const IndexPath& indexPath) override;

    // --- data source ---
    using CollectionView::cellForItem;
    using CollectionView::numberOfSections;
    int numberOfSections(CollectionView&) override { return 1; }
    int numberOfItems(CollectionView&, int section) override;
    CellRef cellForItem(CollectionView&, const IndexPath& indexPath) override;

    // --- delegate ---
    void willDisplayCell(CollectionView&, CollectionViewCell& cell, const IndexPath&) override;
    void didEndDisplayingCell(CollectionView&, CollectionViewCell& cell, const IndexPath&) override;
    void didSelectItem(CollectionView&, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

protected:
    // First drawing: the grid becomes its own source and delegate and sets up its layout.
    void draw(const Rect& rect) override;

private:
    // Line spacing and alignment of every label that has text.
    void applyParagraphStyle(ImageCollectionCell& card) const;
    std::shared_ptr<ImageCollection> self();

    double topInset_ = 0;
    int numberOfItems_ = 0;
    bool didLoad_ = false;
};

} // namespace qm
