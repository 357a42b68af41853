/*
 * Builds the demo's tag gallery sections in a 390 × 844 headless window. It checks that each
 * section holds exactly one TextCollection with items and a delegate. Across all sections there
 * must be three modes and three pick styles. A real tap on the first section's third chip must
 * rewrite that section's caption so it contains the tapped item's text.
 */
#include "demo/gallery/TagSections.h"
#include "platform/views/Label.h"
#include "tests/ui/tags/TagFixture.h"

#include <set>

namespace qm::test {
namespace {

// A depth-first walk that records every class name and each TextCollection at any depth under v.
void collect(const View& v, std::set<std::string>& classes, std::vector<const TextCollection*>& rows)
{
    classes.insert(v.className());
    if (auto* t = dynamic_cast<const TextCollection*>(&v))
        rows.push_back(t);
    for (const auto& s : v.subviews())
        collect(*s, classes, rows);
}

// The block's own caption: a label straight under the block.
const Label* caption(const View& block)
{
    // Only direct subviews are searched, and the first label found wins, so labels nested inside
    // chips are never taken for the caption.
    for (const auto& s : block.subviews())
        if (auto* l = dynamic_cast<const Label*>(s.get()))
            return l;
    return nullptr;
}

TEST_F(VirtualClockTest, TagGalleryBlocksAreLiveRowsOfEveryModeAndLook)
{
    HeadlessWindowHost host({390, 844}, 1);
    demo::GalleryContext context{nullptr, 358};
    auto sections = demo::makeTagSections(context);
    ASSERT_FALSE(sections.empty());
    double y = 0;
    std::set<CollectionMode> modes;
    std::set<CollectionPickStyle> styles;
    for (auto& s : sections) {
        SCOPED_TRACE(s.title);
        EXPECT_GT(s.height, 27);
        s.view->setFrame({16, y, 358, s.height});
        host.window().addSubview(s.view);
        // Sections are stacked down the window with 10 points between them, each 358 wide at x 16.
        y += s.height + 10;
    }
    loop().drain();
    // Pending work runs first, then a second on the clock lets any animations finish before the
    // views are inspected.
    loop().advance(1);
    for (auto& s : sections) {
        SCOPED_TRACE(s.title);
        std::set<std::string> classes;
        std::vector<const TextCollection*> rows;
        collect(*s.view, classes, rows);
        for (const char* type : {"TextCollection", "UICollectionViewSpecial", "TextCollectionCell"})
            EXPECT_TRUE(classes.count(type)) << type;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_FALSE(rows[0]->items().empty());
        EXPECT_TRUE(rows[0]->delegate());
        modes.insert(rows[0]->collectionMode());
        styles.insert(rows[0]->collectionPickStyle());
    }
    EXPECT_EQ(modes.size(), 3u);
    EXPECT_EQ(styles.size(), 3u);

    // The first block answers a real tap on its third chip in its caption.
    std::set<std::string> classes;
    std::vector<const TextCollection*> rows;
    collect(*sections[0].view, classes, rows);
    const Label* label = caption(*sections[0].view);
    ASSERT_TRUE(label);
    const std::string before = label->text();
    // IndexPath {0, 2} is section 0, item 2: the third chip.
    auto chip = rows[0]->collectionView().cellForItem({0, 2});
    ASSERT_TRUE(chip);
    // Converting to nullptr gives window coordinates, which is what the host's pointer events
    // take.
    Point at = chip->convert(chip->bounds().center(), nullptr);
    host.pointerDown(at);
    host.pointerUp(at);
    loop().drain();
    EXPECT_NE(label->text(), before);
    EXPECT_NE(label->text().find(rows[0]->items()[2]), std::string::npos);
}

} // namespace
} // namespace qm::test
