#pragma once
// A scrolling list of items in sections, placed by a layout object. Cells exist only
// for items in or near the visible rectangle and are reused by identifier; selection,
// reloads and animated batch deletion keep data, cells and index paths consistent.

#include "platform/views/CollectionViewCell.h"
#include "platform/views/CollectionViewLayout.h"
#include "platform/views/ScrollView.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace qm {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    // Usually a cell from `dequeueReusableCell`.
    virtual CellRef cellForItem(CollectionView&, const IndexPath&) = 0;
};

// Every call is optional. The sizing calls serve a flow layout; nullopt keeps the
// layout's own value.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
    virtual std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, int) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacing(CollectionView&, int) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacing(CollectionView&, int) { return std::nullopt; }
};

class CollectionView : public ScrollView {
public:
    enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };
    static constexpr double kBatchAnimationDuration = 0.3;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    CollectionViewLayout& layout() const { return *layout_; }
    const std::shared_ptr<CollectionViewLayout>& layoutRef() const { return layout_; }
    void setLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Weak references.
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    CollectionViewDataSource* dataSource() const { return dataSource_.lock().get(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    CollectionViewDelegate* delegate() const { return delegate_.lock().get(); }

    // --- cells ---
    using CellFactory = std::function<CellRef()>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class T>
    void registerCell(const std::string& identifier)
    {
        registerCell(identifier, [] { return std::make_shared<T>(); });
    }
    // A recycled cell for `identifier`, else a new one from its factory (a plain cell
    // when nothing is registered under it).
    CellRef dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    // Counts as of the last reload or batch update.
    int numberOfSections() const { return int(counts_.size()); }
    int numberOfItems(int section) const;

    // Cells whose frame meets the visible rectangle, in index-path order.
    std::vector<CellRef> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    // Every cell that currently exists for an item (visible or in the preload margin).
    size_t liveCellCount() const { return live_.size(); }
    // Cells waiting in the reuse pools.
    size_t reusableCellCount() const;
    std::optional<IndexPath> indexPath(const CollectionViewCell& cell) const;
    std::optional<IndexPath> indexPathForItem(Point point) const;
    CellRef cellForItem(const IndexPath& indexPath) const;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);

    // --- selection ---
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // Programmatic: no delegate calls. In single selection the previous item is deselected.
    void selectItem(const IndexPath& indexPath, bool animated = false,
                    ScrollPosition position = ScrollPosition::None);
    void deselectItem(const IndexPath& indexPath, bool animated = false);

    // --- changes ---
    // Forgets every cell and selection and asks the data source again.
    void reloadData();
    // Runs `updates`, in which the data source changes and `deleteItems` says how;
    // then animates the remaining cells to their new places.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void deleteItems(const std::vector<IndexPath>& indexPaths);

    void scrollToItem(const IndexPath& indexPath, ScrollPosition position, bool animated);

    // How far beyond the visible rectangle cells are made ahead of scrolling, as a
    // fraction of the view's size.
    double preloadFraction = 0.25;

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    void refreshCounts();
    bool isValid(const IndexPath& ip) const;
    void layoutCells();
    void recycle(const CellRef& cell);
    void endDisplaying(const IndexPath& ip, const CellRef& cell);
    void tapped(const IndexPath& ip);
    void setCellSelected(const IndexPath& ip, bool on);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::unordered_map<std::string, CellFactory> factories_;
    std::unordered_map<std::string, std::vector<CellRef>> pool_;
    std::map<IndexPath, CellRef> live_;
    std::set<IndexPath> selected_;
    std::vector<int> counts_;
    bool countsValid_ = false;
    Rect laidOutBounds_;
    bool inBatch_ = false;
    std::vector<IndexPath> pendingDeletes_;
    std::optional<IndexPath> touchedItem_;
};

} // namespace qm
