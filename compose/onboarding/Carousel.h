#pragma once
// The onboarding's sample carousel: a long horizontal strip of the eight samples over and
// over, starting on item 504 (the first sample) in the middle. Pictures fade with their
// distance from the middle, a drag comes to rest with a picture centred, and the screen
// is told the prompt of the sample in the middle.

#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class Carousel;
class Label;

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    // The label that shows the middle sample's prompt.
    virtual Label* carouselPromptLabel() = 0;
};

struct CarouselEntry {
    Picture image;
    std::string prompt;
};

class Carousel : public CollectionView, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    static constexpr int kItemCount = 1000;
    static constexpr int kStartItem = 504; // 500 / 8 rounded, times 8: the first sample
    static constexpr double kItemSpacing = 16;
    static constexpr double kMinimumOpacity = 0.3;
    static constexpr double kNeighbourScale = 0.9;
    static constexpr int kNeighbourItems[] = {499, 501};

    explicit Carousel(std::vector<CarouselEntry> images);
    ~Carousel() override;

    // Weak: the screen that shows the prompt.
    std::weak_ptr<CarouselDelegate> carouselDelegate;
    const std::vector<CarouselEntry>& images() const { return images_; }
    // The sample last shown in the middle.
    int currentIndex() const { return currentIndex_; }
    bool didLoad() const { return didLoad_; }

    // Item width for the carousel's height (every item is as high as the carousel).
    double itemWidth() const;
    // Where a drag proposed to stop at `x` rests instead: the offset that centres the
    // nearest item.
    double snappedOffset(double x) const;
    // Opacity of a cell whose centre is `distance` from the middle.
    double opacityAt(double distance) const;

    // --- data source and delegate (its own) ---
    using CollectionView::cellForItem;
    using CollectionView::numberOfItems;
    int numberOfItems(CollectionView&, int section) override;
    CellRef cellForItem(CollectionView&, const IndexPath&) override;
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) override;
    void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    // Fades the visible cells and follows the middle one.
    void updateVisibleCells();
    void centre(int item);

    std::shared_ptr<FlowLayout> flow_;
    std::vector<CarouselEntry> images_;
    int currentIndex_ = 0;
    int middleItem_ = -1;
    bool didLoad_ = false;
    Size laidOutSize_;
};

} // namespace qm
