/*
 * Checks how ImageCollectionLayout packs cards: each card goes to the currently shortest column,
 * each section starts below the tallest column of the one before, and range queries return exactly
 * the records they meet. Heights plays two roles. It is the data source that gives the collection
 * view its item counts, and it is the layout delegate that gives card heights. Harness wires both
 * to one collection view. Each test sets columns and padding, runs prepare by hand, then reads
 * cachedAttributes, width and contentSize.
 */
#include "platform/views/CollectionView.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/grid/GeometryPrinting.h"
#include "ui/grid/ImageCollectionLayout.h"

#include <cstdint>

namespace qm {
namespace {

// Sections of card heights, served as counts to the collection view and heights to the layout.
class Heights : public CollectionViewDataSource, public ImageCollectionLayoutDelegate {
public:
    // One inner vector per section; each entry is a card height, and the entry count is that
    // section's item count.
    std::vector<std::vector<double>> sections;
    int numberOfSections(CollectionView&) override { return int(sections.size()); }
    int numberOfItems(CollectionView&, int s) override { return int(sections[size_t(s)].size()); }
    CellRef cellForItem(CollectionView&, const IndexPath&) override { return std::make_shared<CollectionViewCell>(); }
    // The width is a dummy 1. The cases below expect frame widths taken from the column size,
    // while frame heights equal these values, so only the height is used.
    Size itemSize(const IndexPath& ip) override { return {1, sections[size_t(ip.section)][size_t(ip.item)]}; }
};

struct Harness {
    std::shared_ptr<ImageCollectionLayout> layout = std::make_shared<ImageCollectionLayout>();
    std::shared_ptr<Heights> heights = std::make_shared<Heights>();
    std::shared_ptr<CollectionView> cv;

    Harness(double width, std::vector<std::vector<double>> sections)
    {
        // The layout is given to the collection view at construction, so a pass can read item
        // counts through it.
        cv = std::make_shared<CollectionView>(Rect{0, 0, width, 600}, layout);
        heights->sections = std::move(sections);
        cv->setDataSource(heights);
        cv->reloadData();
        // The delegate is a weak reference, so Heights stays alive only through the harness's own
        // shared_ptr.
        layout->delegate = heights;
    }
};

struct LayoutCase {
    const char* name;
    double width;
    int columns;
    Point contentPadding, cellsPadding;
    std::vector<std::vector<double>> sections;
    std::vector<Rect> frames; // in item order over all sections
    // Expected contentSize height; the expected content width is always the view width.
    double contentHeight;
    double cardWidth;
};

// Third case traced: card width (390 - 2*12 - 8) / 2 = 179, the right column starts at 12 + 179 +
// 8 = 199, and the third card goes left at 100 + 8 = 108. Each column height includes a trailing
// gap, so the tallest is 148 + 8 = 156, plus padding 20, less one gap 8. Padding x is the side
// margin; padding y only adds at the bottom, since cards start at y 0.
const LayoutCase kLayoutCases[] = {
    {"shortest column takes the next card", 200, 2, {0, 10}, {0, 0}, {{100, 50, 70}},
     {{0, 0, 100, 100}, {100, 0, 100, 50}, {100, 50, 100, 70}}, 130, 100},
    {"equal columns: the left one wins", 200, 2, {0, 0}, {0, 0}, {{50, 50, 50, 20}},
     {{0, 0, 100, 50}, {100, 0, 100, 50}, {0, 50, 100, 50}, {100, 50, 100, 20}}, 100, 100},
    {"phone width with margins and gaps", 390, 2, {12, 20}, {8, 8}, {{100, 100, 40}},
     {{12, 0, 179, 100}, {199, 0, 179, 100}, {12, 108, 179, 40}}, 156 + 20 - 8, 179},
    {"three columns fill left to right", 330, 3, {10, 0}, {5, 4}, {{30, 20, 10, 5}},
     {{10, 0, 100, 30}, {115, 0, 100, 20}, {220, 0, 100, 10}, {220, 14, 100, 5}}, 34 - 4, 100},
    {"each section starts on a common line", 200, 2, {0, 0}, {0, 0}, {{100, 30}, {40, 40}, {}, {10}},
     {{0, 0, 100, 100}, {100, 0, 100, 30}, {0, 100, 100, 40}, {100, 100, 100, 40}, {0, 140, 100, 10}}, 150, 100},
    {"empty grid: padding less the gap, may be negative", 200, 2, {0, 5}, {0, 8}, {{}}, {}, -3, 100},
    {"one column", 100, 1, {0, 0}, {0, 2}, {{10, 20}}, {{0, 0, 100, 10}, {0, 12, 100, 20}}, 32, 100},
};

TEST(ImageCollectionLayoutTest, FramesContentSizeAndCardWidth)
{
    // Fourth case: width (330 - 20 - 10) / 3 = 100, so columns start at 10, 115 and 220. They end
    // at 34, 24 and 14, so the fourth card goes right at y 14, and the height is 34 - 4 = 30.
    // Fifth case: section two starts at 100, and the empty section moves nothing.
    for (const auto& c : kLayoutCases) {
        // A fresh harness per case, so no state carries from one case to the next.
        Harness h(c.width, c.sections);
        h.layout->columnsCount = c.columns;
        h.layout->contentPadding = c.contentPadding;
        h.layout->cellsPadding = c.cellsPadding;
        // Columns and padding are set first because the pass reads them.
        h.layout->prepare();
        std::vector<Rect> frames;
        for (const auto& a : h.layout->cachedAttributes)
            frames.push_back(a.frame);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_DOUBLE_EQ(h.layout->width, c.cardWidth) << c.name;
        EXPECT_EQ(h.layout->collectionViewContentSize(), (Size{c.width, c.contentHeight})) << c.name;
        // Records carry their index paths in item order.
        size_t k = 0;
        // Walks sections and items in order with a flat counter k. Record k must carry the k-th
        // index path and match what the single-item lookup returns.
        for (size_t s = 0; s < c.sections.size(); ++s)
            for (size_t i = 0; i < c.sections[s].size(); ++i, ++k) {
                // Stops before indexing past the cache when there are fewer records than items.
                ASSERT_LT(k, h.layout->cachedAttributes.size()) << c.name;
                EXPECT_EQ(h.layout->cachedAttributes[k].indexPath, (IndexPath{int(s), int(i)})) << c.name;
                auto one = h.layout->layoutAttributesForItem({int(s), int(i)});
                ASSERT_TRUE(one) << c.name;
                EXPECT_EQ(one->frame, c.frames[k]) << c.name;
            }
        // One past the last item of section 0 has no record; in the empty-grid case that is item
        // 0.
        EXPECT_FALSE(h.layout->layoutAttributesForItem({0, int(c.sections[0].size())})) << c.name;
    }
}

TEST(ImageCollectionLayoutTest, EveryPassStartsFromAnEmptyCache)
{
    Harness h(200, {{100, 50, 70}});
    h.layout->columnsCount = 2;
    h.layout->prepare();
    // The new data holds one card; a cache carried over from the first pass would still hold three
    // records.
    h.heights->sections = {{10}};
    h.cv->reloadData();
    h.layout->prepare();
    ASSERT_EQ(h.layout->cachedAttributes.size(), 1u);
    EXPECT_EQ(h.layout->cachedAttributes[0].frame, (Rect{0, 0, 100, 10}));
    // A height of 10 is the single card alone, so the old column heights no longer count.
    EXPECT_EQ(h.layout->contentSize.height, 10);
}

TEST(ImageCollectionLayoutTest, PassesThatCannotRunLeaveTheCacheEmptyAndTheSizeAsItWas)
{
    Harness h(200, {{100, 50}});
    h.layout->columnsCount = 2;
    h.layout->prepare();
    const Size before = h.layout->contentSize;
    ASSERT_EQ(before, (Size{200, 100}));

    h.layout->columnsCount = 0; // a programming error: nothing is laid out
    h.layout->prepare();
    // The aborted pass clears the records but leaves contentSize alone, so range queries find
    // nothing.
    EXPECT_TRUE(h.layout->cachedAttributes.empty());
    EXPECT_EQ(h.layout->contentSize, before);
    EXPECT_TRUE(h.layout->layoutAttributesForElements({0, 0, 200, 600}).empty());

    h.layout->columnsCount = 2;
    h.layout->delegate.reset(); // the height source is gone
    h.layout->prepare();
    EXPECT_TRUE(h.layout->cachedAttributes.empty());
    EXPECT_EQ(h.layout->contentSize, before);

    ImageCollectionLayout detached; // no collection view
    detached.delegate = h.heights;
    // A size no pass would give, so any change by prepare would show.
    detached.contentSize = {1, 2};
    detached.prepare();
    EXPECT_TRUE(detached.cachedAttributes.empty());
    EXPECT_EQ(detached.contentSize, (Size{1, 2}));
}

// Reduces records to index paths so range results can be compared in order.
std::vector<IndexPath> paths(const std::vector<LayoutAttributes>& attrs)
{
    std::vector<IndexPath> out;
    for (const auto& a : attrs)
        out.push_back(a.indexPath);
    return out;
}

TEST(ImageCollectionLayoutTest, RangeQueriesAnswerExactlyTheIntersectingRecordsInOrder)
{
    Harness small(200, {{100, 50, 70}});
    small.layout->columnsCount = 2;
    small.layout->prepare();
    // Card 2 spans y 0-50 in the right column, card 3 y 50-120; an edge that only
    // touches does not count.
    EXPECT_EQ(paths(small.layout->layoutAttributesForElements({0, 50, 200, 10})), (std::vector<IndexPath>{{0, 0}, {0, 2}}));
    // The strip x 150-160, y 0-50 lies in the right column and meets item 1 only; item 2 starts at
    // y 50 and only touches it.
    EXPECT_EQ(paths(small.layout->layoutAttributesForElements({150, 0, 10, 50})), (std::vector<IndexPath>{{0, 1}}));
    // Nothing is met: item 0 ends at y 100 and the right column starts at x 100, both only
    // touching.
    EXPECT_EQ(paths(small.layout->layoutAttributesForElements({0, 100, 100, 50})), (std::vector<IndexPath>{}));
    EXPECT_EQ(paths(small.layout->layoutAttributesForElements({0, -10, 200, 1000})), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));

    // A long grid with uneven heights and sections, against a plain scan.
    std::vector<std::vector<double>> sections(3);
    // A fixed linear congruential sequence gives the same grid each run; the top byte makes
    // heights from 20 to 275.
    uint32_t seed = 7;
    for (auto& s : sections)
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1664525u + 1013904223u;
            s.push_back(20 + double(seed >> 24));
        }
    Harness big(390, sections);
    big.layout->columnsCount = 3;
    big.layout->cellsPadding = {8, 8};
    big.layout->contentPadding = {12, 0};
    big.layout->prepare();
    const double height = big.layout->contentSize.height;
    // Windows step 97.5 through the content and extend 50 past both ends. Heights run from under a
    // point to a full screen. Each sits over the whole width and over a strip at x 200-230 inside
    // the middle column. The expected list is a plain scan of the cache in record order.
    for (double y = -50; y < height + 50; y += 97.5) {
        for (double hgt : {0.5, 40.0, 844.0}) {
            for (Rect r : {Rect{0, y, 390, hgt}, Rect{200, y, 30, hgt}}) {
                std::vector<IndexPath> expected;
                for (const auto& a : big.layout->cachedAttributes)
                    if (a.frame.intersects(r))
                        expected.push_back(a.indexPath);
                // ASSERT stops at the first mismatch instead of repeating it for every later
                // window.
                ASSERT_EQ(paths(big.layout->layoutAttributesForElements(r)), expected) << "y " << y << " h " << hgt;
            }
        }
    }
}

} // namespace
} // namespace qm
