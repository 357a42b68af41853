/*
 * Tests TextCollection's selection highlight and its remove badges through the TagTest fixture. In
 * the highlight style a selecter view sits behind the list, 2 points inside the selected chip. It
 * springs to a newly tapped chip and stays on its chip through drags, deceleration and scrolling
 * by the owner. In sort mode a badge overhangs each chip's top-right corner; hit testing reaches
 * it outside the chip, and a badge tap removes that item's text, icon and font while selections
 * and events stay untouched. Other modes hide the badge and ignore removeCell.
 */
#include "tests/ui/tags/TagFixture.h"

namespace qm::test {
namespace {

Picture swatch(double r)
{
    return Picture::draw({10, 10}, 1, [r](cairo_t* cr) {
        cairo_set_source_rgb(cr, r, 0, 0);
        cairo_paint(cr);
    });
}

// This mirrors the highlight's expected geometry: 2 points in from every edge, so width and height
// each shrink by 4.
Rect inset2(Rect r) { return {r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4}; }

void expectRectNear(Rect a, Rect b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
    EXPECT_NEAR(a.width(), b.width(), 1e-6);
    EXPECT_NEAR(a.height(), b.height(), 1e-6);
}

TEST_F(TagTest, HighlightSitsInsideTheSelectedChipSlidesToTapsAndFollowsScrolling)
{
    tags->setItemColorPositive(Color::rgb(1, 0, 0));
    show(words(12), CollectionMode::single, CollectionPickStyle::highlight, {0, 1});
    View& hl = tags->selecterView();
    EXPECT_EQ(hl.superview(), tags.get());
    // Behind the list.
    EXPECT_EQ(tags->subviews().front().get(), &hl);
    expectRectNear(hl.frame(), inset2(chipInControl(1)));
    EXPECT_EQ(hl.backgroundColor(), Color::rgb(1, 0, 0));
    // 27 / 2 − 2 = 11.5: half the chip height less the 2-point inset, which keeps the highlight's
    // round ends parallel to the chip's.
    EXPECT_DOUBLE_EQ(hl.layer().cornerRadius(), 27.0 / 2 - 2);

    // A tap slides it over the chip spring.
    auto c3 = chip(3);
    Point at = windowPoint(*c3, c3->bounds().center());
    host->pointerDown(at);
    host->pointerUp(at);
    loop().advance(0.05);
    // 0.05 s into the spring, the on-screen frame lies strictly between chips 1 and 3.
    double midX = hl.layer().presentation().frame().x();
    EXPECT_GT(midX, chipInControl(1).x() + 2);
    EXPECT_LT(midX, chipInControl(3).x() + 2);
    settle();
    expectRectNear(hl.frame(), inset2(chipInControl(3)));

    // A real drag to the left, then a gentle fling: the highlight stays on its chip all
    // the way, deceleration included.
    Point p{300, kTop + 13};
    host->pointerDown(p);
    for (int i = 1; i <= 12; ++i) {
        loop().advance(1.0 / 60);
        // Twelve moves of 5 points at 60 Hz drag the content 60 points to the left.
        host->pointerMove({p.x - 5.0 * i, p.y});
        expectRectNear(hl.frame(), inset2(chipInControl(3)));
    }
    host->pointerUp({p.x - 60, p.y});
    EXPECT_TRUE(tags->collectionView().isDecelerating());
    // The 300-frame cap (five seconds) ends the loop if scrolling never stops.
    for (int f = 0; f < 300 && tags->collectionView().isAnimating(); ++f) {
        loop().advance(1.0 / 60);
        expectRectNear(hl.frame(), inset2(chipInControl(3)));
    }
    EXPECT_FALSE(tags->collectionView().isAnimating());
    // An offset past 60 shows that the fling carried the content beyond the distance dragged.
    EXPECT_GT(tags->collectionView().contentOffset().x, 60);
    expectRectNear(hl.frame(), inset2(chipInControl(3)));

    // A tap after the drag, then a scroll by the owner: it still follows.
    tapChip(5);
    tags->setContentOffset({tags->collectionView().contentOffset().x + 40, 0});
    tags->applyContentOffset();
    expectRectNear(hl.frame(), inset2(chipInControl(5)));
}

TEST_F(TagTest, HighlightIsClearOutsideTheHighlightStyleAndUsesAFixedRadiusWhenGiven)
{
    tags->setCellCornerRadius(6);
    show(words(4), CollectionMode::single, CollectionPickStyle::highlight, {0, 2});
    EXPECT_DOUBLE_EQ(tags->selecterView().layer().cornerRadius(), 6);
    EXPECT_DOUBLE_EQ(chip(0)->bigView()->layer().cornerRadius(), 6);
    show(words(4), CollectionMode::single, CollectionPickStyle::split, {0, 2});
    tapChip(0);
    EXPECT_EQ(tags->selecterView().backgroundColor(), Color::clear());
}

class TagRemovalTest : public TagTest {
protected:
    // Distinct fonts and icons per item let the removal test tell which entries survive at each
    // index.
    const std::vector<Font> fonts{Font::system(11), Font::system(24, Font::Weight::Bold), Font::system(15)};
    const std::vector<Picture> icons{swatch(0.2), swatch(0.5), swatch(0.9)};

    void SetUp() override
    {
        TagTest::SetUp();
        tags->setDeleteBColor(Color::rgb(1, 0, 0));
        tags->setHasLeftIcon(true);
        tags->setItems({"alpha", "beta", "gamma"}, icons, fonts);
        // Sort mode with split style; single selection {0, 1} and multiple selection {{0, 2}},
        // which the removal test later expects unchanged.
        tags->configure(CollectionMode::sort, CollectionPickStyle::split, {0, 1}, {{0, 2}});
        tags->setDelegate(log);
        settle();
    }
    // A point on the part of chip `row`'s badge that hangs right of the chip, in window points.
    Point overhang(int row)
    {
        auto c = chip(row);
        Rect badge = c->removeButton()->frame();
        EXPECT_GT(badge.maxX(), c->bounds().maxX());
        // 3 points right of the chip's edge and 3 up from the badge's bottom: inside the badge but
        // outside the chip.
        return windowPoint(*c, {c->bounds().maxX() + 3, badge.maxY() - 3});
    }
};

TEST_F(TagRemovalTest, BadgeHangsOverTheTopRightCornerAndIsShown)
{
    auto c = chip(1);
    Rect body = c->bigView()->frame();
    // Worked frame: an 18-point square whose left edge is 10 inside the body's right edge, so 8
    // points overhang. Its top is 9 − 18 = 9 points above the body, so half the badge sits above
    // the chip.
    EXPECT_EQ(c->removeButton()->frame(), (Rect{body.maxX() - 10, body.minY() + 9 - 18, 18, 18}));
    EXPECT_DOUBLE_EQ(c->removeButton()->alpha(), 1);
    EXPECT_TRUE(c->removeButton()->isUserInteractionEnabled());
    EXPECT_EQ(c->removeButton()->image().size(), (Size{180, 180}));
    EXPECT_EQ(c->chipTint(), Color::rgb(1, 0, 0));
    // Sort mode: every chip filled; icon colour by membership of the multiple selection.
    EXPECT_EQ(c->bigView()->backgroundColor(), tags->itemColorPositive());
    EXPECT_EQ(chip(2)->iconColor(), tags->tintColorPositive());
}

TEST_F(TagRemovalTest, HitTestingReachesTheOverhangingBadge)
{
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto hit = host->window().hitTest(overhang(row), nullptr);
        EXPECT_EQ(hit.get(), chip(row)->removeButton().get());
    }
    // Elsewhere in the gap between chips the list itself answers.
    auto c0 = chip(0);
    // y = 20 is below the badge's bottom (body top + 9), so nothing of the badge is hit there.
    Point gapBelowBadge = windowPoint(*c0, {c0->bounds().maxX() + 3, 20});
    EXPECT_EQ(host->window().hitTest(gapBelowBadge, nullptr).get(), &tags->collectionView());
}

TEST_F(TagRemovalTest, TheBadgesTopHalfAboveTheRowTakesTapsToo)
{
    // Chips as tall as the control: the badge's upper half lies above the whole row.
    tags->setHeight(tags->bounds().height());
    settle();
    auto c1 = chip(1);
    ASSERT_TRUE(c1);
    Rect badge = c1->removeButton()->frame();
    Point topHalf = windowPoint(*c1, {badge.midX(), badge.minY() + badge.height() / 4});
    ASSERT_LT(topHalf.y, tags->convert(tags->bounds(), nullptr).minY()) << "the probe lies above the control";
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto c = chip(row);
        Rect b = c->removeButton()->frame();
        auto hit = host->window().hitTest(windowPoint(*c, {b.midX(), b.minY() + 2}), nullptr);
        EXPECT_EQ(hit.get(), c->removeButton().get());
    }
    tapAt(topHalf);
    settle();
    EXPECT_EQ(tags->items(), (std::vector<std::string>{"alpha", "gamma"}));
}

TEST_F(TagRemovalTest, TappingTheBadgeRemovesThatItemAndNothingElse)
{
    // A tap on the chip's body does nothing.
    tapChip(1);
    EXPECT_EQ(tags->items().size(), 3u);

    tapAt(overhang(1));
    settle();
    EXPECT_EQ(tags->items(), (std::vector<std::string>{"alpha", "gamma"}));
    ASSERT_EQ(tags->labelItems().size(), 2u);
    EXPECT_EQ(tags->labelItems()[1]->text(), "gamma");
    ASSERT_EQ(tags->iconItems().size(), 2u);
    EXPECT_TRUE(tags->iconItems()[0].isSameAs(icons[0]));
    EXPECT_TRUE(tags->iconItems()[1].isSameAs(icons[2]));
    EXPECT_EQ(tags->collectionView().numberOfItems(0), 2);
    // The chips on screen show items 0 and 2, each measured in its own font.
    ASSERT_TRUE(chip(0) && chip(1));
    EXPECT_FALSE(chip(2));
    EXPECT_EQ(textOf(*chip(0)), "alpha");
    EXPECT_EQ(textOf(*chip(1)), "gamma");
    EXPECT_TRUE(chip(1)->leftIcon()->image().isSameAs(icons[2]));
    EXPECT_EQ(chip(1)->label()->font(), fonts[2]);
    EXPECT_EQ(tags->fontItems(), (std::vector<Font>{fonts[0], fonts[2]}));
    // The on-screen chip for "gamma" is re-measured in fonts[2] and matches the recomputed
    // sizeForItem(1).
    EXPECT_NEAR(chip(1)->frame().width(), tags->sizeForItem(1).width, 1e-9);
    // No event, selections untouched.
    EXPECT_TRUE(log->take().empty());
    EXPECT_EQ(tags->singleIndex(), (IndexPath{0, 1}));
    EXPECT_EQ(tags->multipleIndex(), (std::vector<IndexPath>{{0, 2}}));
    // The same width as a fresh row of "gamma" in its font.
    const double afterRemoval = tags->sizeForItem(1).width;
    tags->setItems({"gamma"}, {}, {fonts[2]});
    EXPECT_DOUBLE_EQ(afterRemoval, tags->sizeForItem(0).width);
}

TEST_F(TagRemovalTest, RemovingDownToNothingLeavesAnEmptyRow)
{
    for (int left = 3; left > 0; --left) {
        // Row 0 is tapped every time because the remaining items shift down after each removal;
        // three taps empty the row.
        tapAt(overhang(0));
        settle();
        EXPECT_EQ(tags->items().size(), size_t(left - 1));
    }
    EXPECT_EQ(tags->collectionView().numberOfItems(0), 0);
    EXPECT_TRUE(tags->collectionView().visibleCells().empty());
}

TEST_F(TagRemovalTest, BadgesOfOtherModesAreHiddenAndRemoveNothing)
{
    tags->configure(CollectionMode::multiple, CollectionPickStyle::split, {0, 1}, {});
    settle();
    log->take();
    auto c = chip(1);
    EXPECT_DOUBLE_EQ(c->removeButton()->alpha(), 0);
    EXPECT_NE(host->window().hitTest(overhang(1), nullptr).get(), c->removeButton().get());
    // A direct call with a point in the overhang still removes nothing while the mode is not sort.
    tags->removeCell(*c, {c->bounds().maxX() + 3, 0});
    EXPECT_EQ(tags->items().size(), 3u);
}

} // namespace
} // namespace qm::test
