/*
 * Runs the onboarding carousel as its own data source and delegate over a horizontal flow layout,
 * repeating the samples by item index modulo their count. The first draw wires this up and centres
 * kStartItem. Afterwards each scroll and layout passes through updateVisibleCells, which fades
 * cells by distance and sends the middle sample's prompt to the delegate's label. A drag's
 * proposed stop is replaced by snappedOffset, and a size change re-centres the item last in the
 * middle.
 */
#include "compose/onboarding/Carousel.h"

#include "compose/onboarding/CarouselCell.h"
#include "platform/views/Label.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
std::shared_ptr<FlowLayout> makeFlow()
{
    auto flow = std::make_shared<FlowLayout>();
    flow->scrollDirection = FlowLayout::ScrollDirection::Horizontal;
    flow->minimumLineSpacing = Carousel::kItemSpacing;
    flow->minimumInteritemSpacing = 0;
    return flow;
}
} // namespace

Carousel::Carousel(std::vector<CarouselEntry> images)
    : CollectionView(Rect{}, makeFlow()), flow_(std::static_pointer_cast<FlowLayout>(layoutRef())), images_(std::move(images))
{
    setRestorationIdentifier("carousel");
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    alwaysBounceHorizontal = true;
    allowsSelection = false;
    registerCell<CarouselCell>(CarouselCell::kReuseIdentifier);
}

Carousel::~Carousel() = default;

// Keeps a 226 by 300 width-to-height ratio, so a 300-point-high carousel has items 226 wide.
double Carousel::itemWidth() const { return bounds().size.height * 226 / 300; }

double Carousel::snappedOffset(double x) const
{
    const double w = itemWidth();
    const double s = flow_->minimumLineSpacing;
    const double width = bounds().size.width;
    if (w + s <= 0)
        return x;
    // Item k's centre sits at k * (s + w) + w / 2, and k comes from where the middle of the view
    // falls. Tracing w = 226, s = 16, a 390-wide view and x = 500: (500 + 195 - 113 + 8) / 242 =
    // 2.44, so k = 2 and the offset is 484 + 113 - 195 = 402.
    const double k = std::round((x + width / 2 - w / 2 + s / 2) / (s + w)); // halves away from zero
    return k * (s + w) + w / 2 - width / 2;
}

double Carousel::opacityAt(double distance) const
{
    const double w = itemWidth();
    if (w <= 0)
        return 1;
    // Starts at full opacity in the middle and falls linearly to kMinimumOpacity at 0.7 item
    // widths: with w = 226, a cell 113 away gets 1 - 0.5 = 0.5.
    return 1 - std::min(distance / w, 1 - kMinimumOpacity);
}

void Carousel::draw(const Rect& rect)
{
    CollectionView::draw(rect);
    // Runs once, on the first draw, when the bounds already hold the real height, so itemWidth and
    // the centring of kStartItem use it.
    if (didLoad_)
        return;
    didLoad_ = true;
    auto self = std::static_pointer_cast<Carousel>(shared_from_this());
    setDataSource(std::shared_ptr<CollectionViewDataSource>(self));
    setDelegate(std::shared_ptr<CollectionViewDelegate>(self));
    decelerationRate = kDecelerationFast;
    reloadData();
    centre(kStartItem);
}

void Carousel::centre(int item)
{
    layoutIfNeeded();
    if (auto attributes = layoutAttributesForItem({0, item}))
        setContentOffset(clampedOffset({attributes->frame.midX() - bounds().size.width / 2, 0}));
    // The cells around the new offset exist before anything is drawn.
    layoutIfNeeded();
}

void Carousel::layoutSubviews()
{
    const Size size = bounds().size;
    // Only a change from an earlier nonzero size after loading counts, so the first layout and the
    // first draw's centring are left alone.
    const bool resized = didLoad_ && size != laidOutSize_ && laidOutSize_.width > 0;
    laidOutSize_ = size;
    CollectionView::layoutSubviews();
    // Another size means other item sizes: the same sample stays in the middle.
    if (resized && middleItem_ >= 0 && !isDragging() && !isDecelerating()) {
        // middleItem_ is copied before centring because centre's layout passes run
        // updateVisibleCells, which can change it.
        const int keep = middleItem_;
        centre(keep);
        CollectionView::layoutSubviews();
    }
    updateVisibleCells();
}

void Carousel::updateVisibleCells()
{
    const double w = itemWidth();
    const double middle = bounds().size.width / 2 + contentOffset().x;
    for (const CellRef& cell : visibleCells()) {
        const double dist = std::abs(cell->center().x - middle);
        cell->setAlpha(opacityAt(dist));
        // A cell less than half an item from the middle is the middle one. Each new middle item
        // updates currentIndex_ and the delegate's label; for example, item 509 with eight samples
        // gives index 5.
        if (dist >= w / 2)
            continue;
        auto ip = indexPath(*cell);
        if (!ip || ip->item == middleItem_)
            continue;
        middleItem_ = ip->item;
        currentIndex_ = images_.empty() ? 0 : ip->item % static_cast<int>(images_.size());
        auto delegate = carouselDelegate.lock();
        Label* prompt = delegate ? delegate->carouselPromptLabel() : nullptr;
        if (prompt && static_cast<size_t>(currentIndex_) < images_.size())
            prompt->setText(images_[static_cast<size_t>(currentIndex_)].prompt);
    }
}

// No samples means no items; otherwise the strip always has kItemCount items.
int Carousel::numberOfItems(CollectionView&, int) { return images_.empty() ? 0 : kItemCount; }

CellRef Carousel::cellForItem(CollectionView& cv, const IndexPath& ip)
{
    CellRef cell = cv.dequeueReusableCell(CarouselCell::kReuseIdentifier, ip);
    if (auto sample = std::dynamic_pointer_cast<CarouselCell>(cell); sample && !images_.empty())
        sample->configure(images_[static_cast<size_t>(ip.item) % images_.size()].image);
    return cell;
}

std::optional<Size> Carousel::sizeForItem(CollectionView&, const IndexPath&)
{
    return Size{itemWidth(), bounds().size.height};
}

void Carousel::willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&)
{
    for (int item : kNeighbourItems)
        if (auto neighbour = std::dynamic_pointer_cast<CarouselCell>(cellForItem({0, item})))
            neighbour->imageV->setTransform(AffineTransform::scale(kNeighbourScale, kNeighbourScale));
}

void Carousel::scrollViewDidScroll(ScrollView&) { updateVisibleCells(); }

void Carousel::scrollViewWillEndDragging(ScrollView&, Point, Point& target)
{
    // The scroll comes to rest where snappedOffset puts it, always at a vertical offset of 0.
    target = {snappedOffset(target.x), 0};
}

} // namespace qm
