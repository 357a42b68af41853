/*
 * Drives a scroll view from a data source through a layout object. layoutSubviews refreshes the
 * cached section counts, lets the layout prepare when invalidated or when a bounds change calls
 * for it, then layoutCells matches live cells to the layout's attributes for the visible rectangle
 * plus a preload margin. Cells that leave go through endDisplaying into hidden per-identifier
 * pools, which dequeueReusableCell draws from. Selection is a set of index paths kept apart from
 * cells, so it survives reuse. performBatchUpdates gathers deleteItems calls, checks the new
 * counts against them, renumbers live cells and selection, then animates departures and the new
 * layout.
 */
#include "platform/views/CollectionView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/FlowLayout.h"

#include <algorithm>

namespace qm {

namespace {
// Cells kept per identifier beyond what is on screen, for cells a data source made
// without dequeuing.
constexpr size_t kPoolSlack = 8;
}

// A null layout is replaced by a flow layout. The layout holds a raw back pointer to this view,
// which the destructor and setLayout clear only while it still points here.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<FlowLayout>())
{
    layout_->collectionView_ = this;
}

CollectionView::~CollectionView()
{
    if (layout_ && layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
}

void CollectionView::setLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // Null or the current layout is ignored. The old layout is detached, and the new one is
    // invalidated so the next layout pass prepares it.
    if (!layout || layout == layout_)
        return;
    if (layout_->collectionView_ == this)
        layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    layout_->collectionView_ = this;
    layout_->invalidateLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // Stale counts are refreshed on the next layoutSubviews.
    countsValid_ = false;
    layout_->invalidateLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    // The delegate is also passed to the scroll view for its callbacks. The layout is invalidated
    // because the delegate's sizing calls can change it.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    layout_->invalidateLayout();
}

// --- counts ---

void CollectionView::refreshCounts()
{
    counts_.clear();
    // Counts are marked valid even with no data source, which leaves zero sections. Negative
    // counts from the data source become zero.
    countsValid_ = true;
    auto* ds = dataSource();
    if (!ds)
        return;
    int sections = std::max(0, ds->numberOfSections(*this));
    for (int s = 0; s < sections; ++s)
        counts_.push_back(std::max(0, ds->numberOfItems(*this, s)));
}

int CollectionView::numberOfItems(int section) const
{
    // A section out of range counts as empty, so isValid rejects any item in it.
    return section >= 0 && size_t(section) < counts_.size() ? counts_[section] : 0;
}

bool CollectionView::isValid(const IndexPath& ip) const
{
    return ip.item >= 0 && ip.item < numberOfItems(ip.section);
}

// --- cells ---

void CollectionView::registerCell(const std::string& identifier, CellFactory factory)
{
    factories_[identifier] = std::move(factory);
}

CellRef CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    // The index path is unused. Pooled cells come back last in, first out, reset by
    // prepareForReuse. New cells get their identifier stamped so recycle can find their pool.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        CellRef cell = std::move(pool.back());
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    CellRef cell;
    if (auto f = factories_.find(identifier); f != factories_.end() && f->second)
        cell = f->second();
    if (!cell) {
        logWarning("collection view: no cell registered for \"" + identifier + "\"");
        cell = std::make_shared<CollectionViewCell>();
    }
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void CollectionView::recycle(const CellRef& cell)
{
    // Selection lives in selected_, and layoutCells applies it again when the cell is reused.
    cell->setSelected(false);
    auto& pool = pool_[cell->reuseIdentifier_];
    // A pool holds at most the live count plus kPoolSlack. With 20 live cells it stops at 28, and
    // any further cell is removed from the view instead.
    if (pool.size() >= live_.size() + kPoolSlack) {
        cell->removeFromSuperview();
        return;
    }
    // Hidden rather than removed: re-adding views costs more than showing them.
    cell->setHidden(true);
    pool.push_back(cell);
}

size_t CollectionView::reusableCellCount() const
{
    size_t n = 0;
    for (const auto& [id, pool] : pool_)
        n += pool.size();
    return n;
}

void CollectionView::endDisplaying(const IndexPath& ip, const CellRef& cell)
{
    if (auto* d = delegate())
        d->didEndDisplayingCell(*this, *cell, ip);
}

std::vector<CellRef> CollectionView::visibleCells() const
{
    std::vector<CellRef> out;
    Rect b = bounds();
    // live_ also holds cells in the preload margin, so only those meeting the bounds are returned.
    for (const auto& [ip, cell] : live_)
        if (cell->frame().intersects(b))
            out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> out;
    Rect b = bounds();
    for (const auto& [ip, cell] : live_)
        if (cell->frame().intersects(b))
            out.push_back(ip);
    return out;
}

std::optional<IndexPath> CollectionView::indexPath(const CollectionViewCell& cell) const
{
    // A linear search by identity; pooled or unknown cells give nullopt.
    for (const auto& [ip, c] : live_)
        if (c.get() == &cell)
            return ip;
    return std::nullopt;
}

CellRef CollectionView::cellForItem(const IndexPath& ip) const
{
    auto it = live_.find(ip);
    return it == live_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point p) const
{
    std::optional<IndexPath> hit;
    // Asks the layout for a 1x1 rectangle around the point, then keeps only frames that contain it
    // and items valid under the current counts.
    for (const auto& a : layout_->layoutAttributesForElements({p.x - 0.5, p.y - 0.5, 1, 1}))
        if (a.frame.contains(p) && isValid(a.indexPath))
            hit = a.indexPath; // the last one is drawn on top
    return hit;
}

std::optional<LayoutAttributes> CollectionView::layoutAttributesForItem(const IndexPath& ip)
{
    // Running layout first makes sure the layout has prepared against the current counts.
    layoutIfNeeded();
    if (!isValid(ip))
        return std::nullopt;
    return layout_->layoutAttributesForItem(ip);
}

// --- layout ---

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!countsValid_)
        refreshCounts();
    Rect b = bounds();
    // The layout decides whether a bounds change needs a new prepare. Content size is updated only
    // after a prepare.
    if (layout_->shouldInvalidateForBoundsChange(laidOutBounds_, b))
        layout_->needsPrepare_ = true;
    laidOutBounds_ = b;
    if (layout_->needsPrepare_) {
        layout_->needsPrepare_ = false;
        layout_->prepare();
        setContentSize(layout_->collectionViewContentSize());
    }
    layoutCells();
}

void CollectionView::layoutCells()
{
    Rect b = bounds();
    // A negative inset grows the rectangle. With preloadFraction 0.25 and 400-point-high bounds,
    // the area reaches 100 points above and below.
    Rect area = b.insetBy(-b.width() * preloadFraction, -b.height() * preloadFraction);
    std::vector<LayoutAttributes> attrs;
    for (auto& a : layout_->layoutAttributesForElements(area))
        if (isValid(a.indexPath))
            attrs.push_back(a);

    std::set<IndexPath> wanted;
    for (const auto& a : attrs)
        wanted.insert(a.indexPath);
    // Unwanted cells are released before any new ones are asked for, so the data source can
    // dequeue them straight away. erase returns the next iterator, which keeps the walk going.
    for (auto it = live_.begin(); it != live_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto [ip, cell] = *it;
        it = live_.erase(it);
        endDisplaying(ip, cell);
        recycle(cell);
    }

    auto* ds = dataSource();
    for (const auto& a : attrs) {
        if (auto it = live_.find(a.indexPath); it != live_.end()) {
            View& cell = *it->second;
            // Cells that stay are touched only when their frame or alpha differs.
            if (cell.frame() != a.frame)
                cell.setFrame(a.frame);
            if (cell.alpha() != a.alpha)
                cell.setAlpha(a.alpha);
            continue;
        }
        // With no data source, no new cells are made.
        if (!ds)
            break;
        CellRef cell = ds->cellForItem(*this, a.indexPath);
        // A null cell leaves the item out of live_, so the next pass asks for it again.
        if (!cell)
            continue;
        // A new cell appears in place; inside a batch animation it fades in.
        bool animating = AnimationContext::current() && AnimationContext::current()->enabled();
        // Placing the cell with animation off keeps a reused cell from sliding over from its old
        // frame. Inside a batch it starts at alpha 0, so the alpha set after this fades it in.
        View::performWithoutAnimation([&] {
            cell->setHidden(false);
            cell->setFrame(a.frame);
            cell->setAlpha(animating ? 0 : a.alpha);
            // Reused cells had their selection cleared, so selected_ decides it here.
            cell->setSelected(selected_.count(a.indexPath) > 0);
            if (cell->superview() != this)
                addSubview(cell);
        });
        if (animating)
            cell->setAlpha(a.alpha);
        live_[a.indexPath] = cell;
        if (auto* d = delegate())
            d->willDisplayCell(*this, *cell, a.indexPath);
    }
}

// --- selection ---

void CollectionView::setCellSelected(const IndexPath& ip, bool on)
{
    // selected_ is the record of selection; the cell mirrors it only while it is live.
    if (on)
        selected_.insert(ip);
    else
        selected_.erase(ip);
    if (auto cell = cellForItem(ip))
        cell->setSelected(on);
}

void CollectionView::selectItem(const IndexPath& ip, bool, ScrollPosition position)
{
    // The animated flag is ignored. Invalid items are ignored. Single selection clears the others
    // without delegate calls, and scrolling here is never animated.
    if (!isValid(ip))
        return;
    if (!allowsMultipleSelection)
        for (const IndexPath& other : indexPathsForSelectedItems())
            if (other != ip)
                setCellSelected(other, false);
    setCellSelected(ip, true);
    if (position != ScrollPosition::None)
        scrollToItem(ip, position, false);
}

void CollectionView::deselectItem(const IndexPath& ip, bool)
{
    setCellSelected(ip, false);
}

void CollectionView::tapped(const IndexPath& ip)
{
    if (!allowsSelection || !isValid(ip))
        return;
    auto* d = delegate();
    // In multiple selection, tapping a selected item turns it off without consulting
    // shouldSelectItem.
    if (allowsMultipleSelection && selected_.count(ip)) {
        setCellSelected(ip, false);
        if (d)
            d->didDeselectItem(*this, ip);
        return;
    }
    if (d && !d->shouldSelectItem(*this, ip))
        return;
    // In single selection the others are deselected, each with didDeselectItem, before
    // didSelectItem is sent.
    if (!allowsMultipleSelection) {
        for (const IndexPath& other : indexPathsForSelectedItems()) {
            if (other == ip)
                continue;
            setCellSelected(other, false);
            if (d)
                d->didDeselectItem(*this, other);
        }
    }
    setCellSelected(ip, true);
    if (d)
        d->didSelectItem(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&)
{
    touchedItem_.reset();
    // A multi-finger touch tracks no item.
    if (touches.size() == 1)
        touchedItem_ = indexPathForItem(touches.front()->location(this));
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto item = touchedItem_;
    touchedItem_.reset();
    if (!item || touches.empty())
        return;
    // Only a tap that lifts on the item it went down on selects it.
    if (indexPathForItem(touches.front()->location(this)) == item)
        tapped(*item);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) { touchedItem_.reset(); }

// --- changes ---

void CollectionView::reloadData()
{
    // Selection is cleared while the cells are still live, so their look is reset too.
    for (const IndexPath& ip : indexPathsForSelectedItems())
        setCellSelected(ip, false);
    // Moving live_ out and clearing it leaves the view empty before the callbacks run. The
    // invalidation makes the next pass prepare and dequeue afresh.
    auto live = std::move(live_);
    live_.clear();
    for (const auto& [ip, cell] : live) {
        endDisplaying(ip, cell);
        recycle(cell);
    }
    refreshCounts();
    layout_->invalidateLayout();
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths)
{
    if (inBatch_) {
        pendingDeletes_.insert(pendingDeletes_.end(), indexPaths.begin(), indexPaths.end());
        return;
    }
    // Outside a batch, a single call becomes a one-call batch that re-enters and records the
    // deletes.
    performBatchUpdates([&] { deleteItems(indexPaths); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    // A nested completion is reported true on the next run-loop turn, whatever the outer batch
    // does.
    if (inBatch_) { // nested: part of the outer batch
        if (updates)
            updates();
        if (completion)
            RunLoop::main().async([completion] { completion(true); });
        return;
    }
    if (!countsValid_)
        refreshCounts();
    const std::vector<int> before = counts_;
    inBatch_ = true;
    pendingDeletes_.clear();
    if (updates)
        updates();
    inBatch_ = false;
    std::set<IndexPath> deleted;
    // Deletes are checked against the counts from before the update, and duplicates collapse in
    // the set.
    for (const IndexPath& ip : pendingDeletes_)
        if (isValid(ip))
            deleted.insert(ip);
    pendingDeletes_.clear();
    refreshCounts();

    // The data source must have changed by exactly the deletions; otherwise start over
    // from what it says now rather than show cells for items that no longer exist.
    bool consistent = counts_.size() == before.size();
    for (size_t s = 0; consistent && s < before.size(); ++s) {
        // Example: section 0 had 10 items and {0,2} and {0,5} were deleted, so it must now report
        // 8.
        int removed = int(std::count_if(deleted.begin(), deleted.end(), [s](const IndexPath& ip) { return ip.section == int(s); }));
        consistent = counts_[s] == before[s] - removed;
    }
    if (!consistent) {
        logWarning("collection view: item counts after the update do not match the deletions; reloading");
        reloadData();
        if (completion)
            RunLoop::main().async([completion] { completion(false); });
        return;
    }

    // Shifts an item down by the number of deleted items before it in its section. With {0,2} and
    // {0,5} deleted, item 7 becomes 5 and item 3 becomes 2.
    auto shifted = [&deleted](const IndexPath& ip) {
        auto first = deleted.lower_bound({ip.section, 0});
        auto it = deleted.lower_bound(ip);
        return IndexPath{ip.section, ip.item - int(std::distance(first, it))};
    };
    std::vector<CellRef> leaving;
    std::map<IndexPath, CellRef> live;
    // Leaving cells stay as subviews, outside live_, so they can fade out.
    for (auto& [ip, cell] : live_) {
        if (deleted.count(ip)) {
            endDisplaying(ip, cell);
            leaving.push_back(cell);
        } else {
            live[shifted(ip)] = cell;
        }
    }
    live_ = std::move(live);
    std::set<IndexPath> selected;
    for (const IndexPath& ip : selected_)
        if (!deleted.count(ip))
            selected.insert(shifted(ip));
    selected_ = std::move(selected);

    // Preparing now rather than in the next layout pass gives the survivors their new frames
    // inside the animation. Recording the bounds stops an unchanged size from triggering another
    // prepare.
    layout_->needsPrepare_ = false;
    layout_->prepare();
    setContentSize(layout_->collectionViewContentSize());
    laidOutBounds_ = bounds();

    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(
        kBatchAnimationDuration, 0, AnimationOptions{AnimationOptions::Curve::EaseInOut, true},
        [&] {
            for (auto& cell : leaving) {
                cell->setAlpha(0);
                cell->setTransform(AffineTransform::scale(0.1, 0.1));
            }
            // The offset is clamped to the new, possibly smaller, content size before the cells
            // are placed.
            Point clamped = clampedOffset(contentOffset());
            if (!(clamped == contentOffset()))
                setContentOffset(clamped);
            layoutCells();
        },
        [weakSelf, leaving, completion = std::move(completion)](bool finished) {
            auto self = std::static_pointer_cast<CollectionView>(weakSelf.lock());
            for (auto& cell : leaving) {
                View::performWithoutAnimation([&] {
                    cell->setTransform(AffineTransform{});
                    cell->setAlpha(1);
                });
                if (self && cell->superview() == self.get())
                    self->recycle(cell);
                else
                    cell->removeFromSuperview();
            }
            if (completion)
                completion(finished);
        });
}

void CollectionView::scrollToItem(const IndexPath& ip, ScrollPosition position, bool animated)
{
    // Invalid items do nothing.
    auto a = layoutAttributesForItem(ip);
    if (!a)
        return;
    Rect f = a->frame;
    Size b = bounds().size;
    Point o = contentOffset();
    switch (position) {
    case ScrollPosition::None: break;
    // The Top, Bottom, Left and Right cases align the item's edge with the inset edge. For an item
    // spanning y 300 to 350 with a top inset of 20, Top gives 280, and the result is then clamped.
    case ScrollPosition::Top: o.y = f.minY() - contentInset().top; break;
    case ScrollPosition::CenteredVertically: o.y = f.midY() - b.height / 2; break;
    case ScrollPosition::Bottom: o.y = f.maxY() - b.height + contentInset().bottom; break;
    case ScrollPosition::Left: o.x = f.minX() - contentInset().left; break;
    case ScrollPosition::CenteredHorizontally: o.x = f.midX() - b.width / 2; break;
    case ScrollPosition::Right: o.x = f.maxX() - b.width + contentInset().right; break;
    }
    setContentOffset(clampedOffset(o), animated);
}

} // namespace qm
