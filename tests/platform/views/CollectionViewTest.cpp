/*
 * Exercises a scrolling grid view, driven by a flow layout or a custom layout inside a headless
 * window, for cell reuse, layout geometry, selection, batch deletion, scrolling and reload. The
 * fixture builds a 400×400 grid of 100×100 items with no spacing, so four items fill a row and
 * four rows fill the screen. One object serves as both data source and delegate: it numbers each
 * item and tracks display callbacks per value. Tests call layoutIfNeeded after each offset or data
 * change before inspecting cells, and a virtual clock runs animations and deceleration.
 */
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <numeric>

namespace qm {
namespace {

// Counts CountedCell constructions across a test; SetUp zeroes it so a test can tell recycled
// cells from newly made ones.
int g_cellsMade = 0;

class CountedCell : public CollectionViewCell {
public:
    CountedCell() { g_cellsMade++; }
    int reuses = 0;
    void prepareForReuse() override { reuses++; }
};

// Items are numbers shown as the cell's tag; events are logged per item value.
class Source : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::vector<std::vector<int>> sections{{}};
    std::vector<std::string> log;
    std::map<int, int> displayed; // value -> willDisplay minus didEndDisplaying
    // When empty the delegate returns no size and the flow layout's itemSize applies; a test sets
    // it to give every item the same delegate size.
    std::optional<Size> size;
    int numberOfSections(CollectionView&) override { return int(sections.size()); }
    int numberOfItems(CollectionView&, int s) override { return int(sections[s].size()); }
    CellRef cellForItem(CollectionView& cv, const IndexPath& ip) override
    {
        // The dequeued cell may be a recycled one, so its tag is always overwritten with the
        // item's current value.
        auto cell = cv.dequeueReusableCell("cell", ip);
        cell->setTag(sections[ip.section][ip.item]);
        return cell;
    }
    void willDisplayCell(CollectionView&, CollectionViewCell& c, const IndexPath&) override { displayed[c.tag()]++; }
    void didEndDisplayingCell(CollectionView&, CollectionViewCell& c, const IndexPath&) override { displayed[c.tag()]--; }
    void didSelectItem(CollectionView&, const IndexPath& ip) override { log.push_back("select " + std::to_string(ip.item)); }
    void didDeselectItem(CollectionView&, const IndexPath& ip) override { log.push_back("deselect " + std::to_string(ip.item)); }
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) override { return size; }
};

class CollectionViewTest : public test::VirtualClockTest {
protected:
    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<FlowLayout> flow = std::make_shared<FlowLayout>();
    std::shared_ptr<CollectionView> cv;
    std::shared_ptr<Source> source = std::make_shared<Source>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        g_cellsMade = 0;
        host = std::make_unique<HeadlessWindowHost>(Size{400, 800}, 1);
        // With 100×100 items, no spacing and a 400-wide view, each row holds exactly four items,
        // so item n sits at column n % 4 and row n / 4.
        flow->itemSize = {100, 100};
        flow->minimumLineSpacing = 0;
        flow->minimumInteritemSpacing = 0;
        cv = std::make_shared<CollectionView>(Rect{0, 0, 400, 400}, flow);
        cv->registerCell<CountedCell>("cell");
        host->window().addSubview(cv);
    }
    // Replaces the single section with items 0..n-1, so each item's value equals its index, then
    // reloads and lays out at once so cells exist on return.
    void fill(int n)
    {
        source->sections = {std::vector<int>(size_t(n))};
        std::iota(source->sections[0].begin(), source->sections[0].end(), 0);
        cv->setDataSource(source);
        cv->setDelegate(source);
        cv->reloadData();
        cv->layoutIfNeeded();
    }
    // Every live cell shows the item the layout puts at its frame.
    void expectConsistent()
    {
        for (const auto& cell : cv->visibleCells()) {
            auto ip = cv->indexPath(*cell);
            ASSERT_TRUE(ip);
            EXPECT_EQ(cell->tag(), source->sections[ip->section][ip->item]);
            auto a = cv->layoutAttributesForItem(*ip);
            ASSERT_TRUE(a);
            EXPECT_EQ(cell->frame(), a->frame);
            EXPECT_EQ(cv->cellForItem(*ip), cell);
        }
    }
    // Sums the outstanding willDisplay calls and fails if any value has gone negative or was
    // displayed twice without ending; a result equal to liveCellCount means each live cell was
    // announced exactly once.
    int displayedNow() const
    {
        int n = 0;
        for (auto [v, c] : source->displayed) {
            EXPECT_TRUE(c == 0 || c == 1) << "item " << v << " displayed " << c << " times";
            n += c;
        }
        return n;
    }
    // Press and release at the same point with no clock advance in between.
    void tap(Point p)
    {
        host->pointerDown(p);
        host->pointerUp(p);
    }
};

TEST_F(CollectionViewTest, OnlyNearbyCellsExistAndAreReused)
{
    fill(10000);
    // 10000 items at four per row give 2500 rows of 100 points.
    EXPECT_EQ(cv->contentSize(), (Size{400, 250000}));
    // 4 visible rows plus a quarter-screen margin each way, 4 items per row.
    const size_t bound = (4 + 2 + 1) * 4;
    EXPECT_LE(cv->liveCellCount(), bound);
    EXPECT_EQ(cv->visibleCells().size(), 16u);
    size_t most = 0;
    double y = 0;
    // Steps of 137 points never line up with the 100-point rows, so each offset leaves rows partly
    // cut at both edges; the loop stops before passing the maximum offset of 249600.
    for (; y + 137 <= 250000 - 400; y += 137) {
        cv->setContentOffset({0, y});
        cv->layoutIfNeeded();
        most = std::max(most, cv->liveCellCount());
    }
    EXPECT_LE(most, bound);
    // Four cells of slack over the live bound; a count anywhere near 10000 would mean cells are
    // made instead of recycled.
    EXPECT_LE(size_t(g_cellsMade), bound + 4); // recycled, not made anew
    expectConsistent();
    EXPECT_EQ(size_t(displayedNow()), cv->liveCellCount());
    // Because y overshot before the loop exited, the last offset applied is y - 137, here 249340;
    // that offset is in row 2493, whose first item is 9972.
    EXPECT_EQ(cv->visibleCells().front()->tag(), int(y - 137) / 100 * 4);
}

TEST_F(CollectionViewTest, FlingThroughRealTouchesKeepsCellsConsistent)
{
    fill(10000);
    // Six moves of 50 points, each 1/60 s apart, drag the content upward at about 3000 points per
    // second, so the view is still decelerating when the finger lifts.
    host->pointerDown({200, 390});
    for (int i = 1; i <= 6; ++i) {
        loop().advance(1.0 / 60);
        host->pointerMove({200, 390 - 50.0 * i});
    }
    host->pointerUp({200, 90});
    ASSERT_TRUE(cv->isDecelerating());
    size_t most = 0;
    // Runs up to 400 frames, about 6.7 seconds, and checks at every frame that recycled cells
    // still match the layout while the offset moves on its own.
    for (int f = 0; f < 400 && cv->isDecelerating(); ++f) {
        loop().advance(1.0 / 60);
        most = std::max(most, cv->liveCellCount());
        expectConsistent();
    }
    EXPECT_FALSE(cv->isDecelerating());
    EXPECT_GT(cv->contentOffset().y, 1000);
    // 28 is the same live-cell bound as in the slow scroll: seven rows of four.
    EXPECT_LE(most, size_t(28));
    EXPECT_EQ(size_t(displayedNow()), cv->liveCellCount());
}

TEST_F(CollectionViewTest, FlowLayoutWrapsLinesWithInsetsAndDelegateSizes)
{
    // The expected frames show the insets as top 10, left 20, bottom 30 and right 20; lines sit 5
    // apart and items at least 10 apart.
    flow->sectionInset = {10, 20, 30, 20};
    flow->minimumInteritemSpacing = 10;
    flow->minimumLineSpacing = 5;
    source->size = Size{110, 40};
    fill(7); // 360 wide: three per row (3*110 + 2*10 = 350)
    struct Case {
        int item;
        Rect frame;
    };
    // Items keep exactly the minimum 10-point gap, so item 2 starts at 20 + 2 × 120 = 260; each
    // row adds 40 + 5, giving y 10, 55 and 100 for rows one to three.
    for (Case c : {Case{0, {20, 10, 110, 40}}, Case{2, {260, 10, 110, 40}}, Case{3, {20, 55, 110, 40}},
                   Case{6, {20, 100, 110, 40}}}) {
        auto a = cv->layoutAttributesForItem({0, c.item});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->frame, c.frame) << c.item;
    }
    // The last row's bottom at 140, plus the 30-point bottom inset.
    EXPECT_EQ(cv->contentSize().height, 100 + 40 + 30);

    // Horizontal: one row of chips running sideways, the content inset around it.
    flow->scrollDirection = FlowLayout::ScrollDirection::Horizontal;
    flow->sectionInset = {};
    // Each item is as tall as the 400-point view, so only one fits per column and the seven items
    // run in a single line.
    source->size = Size{80, 400};
    cv->setContentInset({0, 20, 0, 20});
    // Invalidates the layout so that the next layout pass rebuilds it with the new direction,
    // sizes and inset.
    flow->invalidateLayout();
    cv->layoutIfNeeded();
    // In horizontal flow the 5-point line spacing separates the columns, so item 6 starts at 6 ×
    // (80 + 5) = 510.
    EXPECT_EQ(cv->layoutAttributesForItem({0, 6})->frame, (Rect{6 * 85, 0, 80, 400}));
    EXPECT_EQ(cv->contentSize().width, 7 * 80 + 6 * 5);
    // The 20-point left content inset lets the view scroll 20 points before the start of the
    // content.
    EXPECT_EQ(cv->minimumContentOffset().x, -20);
}

TEST_F(CollectionViewTest, SectionsFollowEachOther)
{
    // The empty middle section takes no space. No delegate is set here, so the flow layout's
    // itemSize applies.
    source->sections = {{0, 1, 2, 3, 4}, {}, {10, 11}};
    cv->setDataSource(source);
    cv->reloadData();
    cv->layoutIfNeeded();
    EXPECT_EQ(cv->numberOfSections(), 3);
    // Item 4 wraps onto the second row of section 0 at y 100, and section 2 starts right below it
    // at y 200.
    EXPECT_EQ(cv->layoutAttributesForItem({0, 4})->frame.y(), 100);
    EXPECT_EQ(cv->layoutAttributesForItem({2, 0})->frame.y(), 200);
    EXPECT_EQ(cv->cellForItem({2, 1})->tag(), 11);
    // Section 1 is empty and section 3 does not exist, so both lookups give nothing.
    EXPECT_FALSE(cv->layoutAttributesForItem({1, 0}));
    EXPECT_FALSE(cv->layoutAttributesForItem({3, 0}));
}

// Fixed columns, each item under the shortest one.
class ColumnLayout : public CollectionViewLayout {
public:
    // Item heights, reused cyclically by item index.
    std::vector<double> heights;
    std::vector<LayoutAttributes> cache;
    Size size;
    int prepared = 0;
    // Runs on every layout rebuild; the counter lets a test tell a rebuild from a scroll.
    void prepare() override
    {
        prepared++;
        cache.clear();
        double col[2] = {0, 0};
        double w = collectionView()->bounds().width() / 2;
        for (int i = 0; i < collectionView()->numberOfItems(0); ++i) {
            // Ties go to the left column. With heights 100, 50, 70 at width 400: item 0 goes left
            // at (0,0); item 1 goes right at (200,0); item 2 goes right at (200,50) because 50 <
            // 100; item 3 goes left at (0,100) because 120 is not below 100.
            int c = col[1] < col[0] ? 1 : 0;
            cache.push_back({{0, i}, {c * w, col[c], w, heights[size_t(i) % heights.size()]}});
            col[c] += cache.back().frame.height();
        }
        // The content is as tall as the taller column.
        size = {2 * w, std::max(col[0], col[1])};
    }
    Size collectionViewContentSize() const override { return size; }
    // Scans the whole cache in item order and keeps the frames that meet the rectangle.
    std::vector<LayoutAttributes> layoutAttributesForElements(const Rect& r) const override
    {
        std::vector<LayoutAttributes> out;
        for (const auto& a : cache)
            if (a.frame.intersects(r))
                out.push_back(a);
        return out;
    }
};

TEST_F(CollectionViewTest, CustomLayoutPlacesCellsAndAnswersRangeQueries)
{
    auto columns = std::make_shared<ColumnLayout>();
    columns->heights = {100, 50, 70};
    cv->setLayout(columns);
    fill(300);
    // Filling builds the layout only once, even though it both reloads and lays out.
    EXPECT_EQ(columns->prepared, 1);
    EXPECT_EQ(cv->layoutAttributesForItem({0, 2})->frame, (Rect{200, 50, 200, 70}));
    // The band spans y 95 to 105. Item 1 ends at 50 and is left out, while items 0, 2 and 3 all
    // reach into the band.
    auto hits = columns->layoutAttributesForElements({0, 95, 400, 10});
    std::vector<int> items;
    for (auto& a : hits)
        items.push_back(a.indexPath.item);
    EXPECT_EQ(items, (std::vector<int>{0, 2, 3})); // only what meets the band, in order
    expectConsistent();
    // Scrolling does not rebuild the layout; a size change does.
    cv->setContentOffset({0, 3000});
    cv->layoutIfNeeded();
    EXPECT_EQ(columns->prepared, 1);
    expectConsistent();
    for (const auto& cell : cv->visibleCells())
        EXPECT_TRUE(cell->frame().intersects(cv->bounds()));
    // Narrowing to 300 changes the bounds width that the columns depend on, so the layout is
    // rebuilt and each column becomes 150 wide.
    cv->setFrame({0, 0, 300, 400});
    cv->layoutIfNeeded();
    EXPECT_EQ(columns->prepared, 2);
    EXPECT_EQ(cv->layoutAttributesForItem({0, 1})->frame.x(), 150);
}

TEST_F(CollectionViewTest, TapsSelectSingleAndMultiple)
{
    fill(40);
    tap({150, 50}); // item 1
    tap({250, 50}); // item 2 replaces it
    // Under single selection the old item is deselected before the new one is selected, and the
    // delegate hears both.
    EXPECT_EQ(source->log, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(cv->cellForItem({0, 2})->isSelected());
    EXPECT_FALSE(cv->cellForItem({0, 1})->isSelected());

    source->log.clear();
    cv->allowsMultipleSelection = true;
    tap({50, 150});  // 4
    tap({250, 50});  // 2 again: toggles off
    tap({350, 350}); // 15
    // Under multiple selection, a tap on a selected item toggles it off instead of replacing the
    // others.
    EXPECT_EQ(source->log, (std::vector<std::string>{"select 4", "deselect 2", "select 15"}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}, {0, 15}}));

    // Programmatic deselection also clears the visible cell's selected state.
    cv->deselectItem({0, 4});
    EXPECT_FALSE(cv->cellForItem({0, 4})->isSelected());
    // A drag is not a tap.
    source->log.clear();
    // The finger moves 50 points after 0.1 s, which the view treats as a scroll, so nothing is
    // selected or deselected.
    host->pointerDown({50, 350});
    loop().advance(0.1);
    host->pointerMove({50, 300});
    host->pointerUp({50, 300});
    EXPECT_TRUE(source->log.empty());
    // Selection survives recycling: the cell that shows it again is marked.
    cv->setContentOffset({0, 3000});
    cv->layoutIfNeeded();
    cv->setContentOffset({0, 0});
    cv->layoutIfNeeded();
    EXPECT_TRUE(cv->cellForItem({0, 15})->isSelected());
    EXPECT_FALSE(cv->cellForItem({0, 4})->isSelected());
    // With selection off, a tap produces no delegate callback at all.
    cv->allowsSelection = false;
    tap({50, 50});
    EXPECT_TRUE(source->log.empty());
}

TEST_F(CollectionViewTest, BatchDeletionKeepsDataCellsAndSelectionInStep)
{
    fill(40);
    // Item 3 replaces 5 under single selection; switching to multiple selection then adds 9,
    // leaving 3 and 9 selected.
    cv->selectItem({0, 5});
    cv->selectItem({0, 3}); // single selection: 5 is dropped
    cv->allowsMultipleSelection = true;
    cv->selectItem({0, 9});
    // Kept so the test can check the cell of a deleted item after the update.
    auto doomed = cv->cellForItem({0, 2});
    bool done = false;
    cv->performBatchUpdates(
        [&] {
            auto& items = source->sections[0];
            // Erasing the higher index first keeps index 2 pointing at the original item 2; the
            // model must agree with deleteItems by the time the block returns.
            items.erase(items.begin() + 3);
            items.erase(items.begin() + 2);
            cv->deleteItems({{0, 2}, {0, 3}});
        },
        [&](bool finished) { done = finished; });
    EXPECT_EQ(cv->numberOfItems(0), 38);
    // Item 3 was deleted, so its selection goes; item 9 has two deleted items before it and
    // becomes 7.
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 7}})); // 9 moved up two
    EXPECT_FALSE(cv->indexPath(*doomed));
    EXPECT_EQ(doomed->superview(), cv.get()); // still fading out
    EXPECT_EQ(displayedNow(), int(cv->liveCellCount()));
    // Once the fade ends, the completion reports success and the removed cell returns to the reuse
    // pool, hidden.
    loop().advance(CollectionView::kBatchAnimationDuration + 0.1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(doomed->isHidden()); // back in the pool
    expectConsistent();
    // Items 2 and 3 are gone, so position 2 now holds value 4.
    EXPECT_EQ(cv->cellForItem({0, 2})->tag(), 4);

    // A data source that disagrees with the deletions is reloaded, not trusted.
    bool ok = true;
    // Deletes without changing the model, so the source still reports 38 items where 37 are
    // expected; the completion then reports failure and the view reloads from the source.
    cv->performBatchUpdates([&] { cv->deleteItems({{0, 0}}); }, [&](bool f) { ok = f; });
    loop().drain();
    EXPECT_FALSE(ok);
    EXPECT_EQ(cv->numberOfItems(0), 38);
    cv->layoutIfNeeded();
    expectConsistent();
    EXPECT_EQ(displayedNow(), int(cv->liveCellCount()));
}

TEST_F(CollectionViewTest, DeletingTheLastItemsPullsTheOffsetBack)
{
    fill(24); // 6 rows, 600 points
    // 200 is the largest offset for 600 points of content in a 400-point view.
    cv->setContentOffset({0, 200});
    cv->layoutIfNeeded();
    cv->performBatchUpdates([&] {
        // Cutting to 16 items leaves 4 rows, or 400 points, so the maximum offset drops to 0 and
        // the view has to pull back.
        source->sections[0].resize(16);
        std::vector<IndexPath> gone;
        for (int i = 16; i < 24; ++i)
            gone.push_back({0, i});
        cv->deleteItems(gone);
    });
    loop().advance(1);
    EXPECT_EQ(cv->contentOffset().y, 0);
    expectConsistent();
}

TEST_F(CollectionViewTest, ScrollsAnItemToTheCentre)
{
    fill(10000);
    // Item 401 is in row 100, so its frame spans y 10000 to 10100; putting its middle at 200 in
    // the 400-point view gives offset 9850.
    cv->scrollToItem({0, 401}, CollectionView::ScrollPosition::CenteredVertically, false);
    auto f = cv->layoutAttributesForItem({0, 401})->frame;
    EXPECT_EQ(f.midY() - cv->contentOffset().y, 200);
    cv->layoutIfNeeded();
    EXPECT_TRUE(cv->cellForItem({0, 401}));
    // Near the ends the offset stays in range.
    cv->scrollToItem({0, 9999}, CollectionView::ScrollPosition::CenteredVertically, true);
    loop().advance(1);
    EXPECT_EQ(cv->contentOffset().y, 250000 - 400);
    // Centring item 0, whose middle is at 50, would need offset -150, which is clamped to 0.
    cv->scrollToItem({0, 0}, CollectionView::ScrollPosition::CenteredVertically, false);
    EXPECT_EQ(cv->contentOffset().y, 0);
    cv->scrollToItem({0, 20000}, CollectionView::ScrollPosition::CenteredVertically, false); // no such item
    EXPECT_EQ(cv->contentOffset().y, 0);
}

TEST_F(CollectionViewTest, ReloadEndsEveryDisplayAndAsksAgain)
{
    fill(40);
    int before = displayedNow();
    EXPECT_GT(before, 0);
    source->sections[0] = {100, 101, 102};
    // Reloading ends every display at once, before any new layout, so no stale cell keeps its
    // announcement.
    cv->reloadData();
    EXPECT_EQ(displayedNow(), 0);
    cv->layoutIfNeeded();
    // Three items fill part of one row: three live cells and content 100 points tall.
    EXPECT_EQ(cv->liveCellCount(), 3u);
    EXPECT_EQ(cv->cellForItem({0, 2})->tag(), 102);
    EXPECT_EQ(cv->contentSize().height, 100);
    // An unregistered identifier still gives a cell.
    EXPECT_TRUE(cv->dequeueReusableCell("nothing", {0, 0}));
}

} // namespace
} // namespace qm
