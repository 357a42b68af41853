/*
 * Drives a Carousel of eight generated 8x8 samples in a headless window on the virtual clock; a
 * PromptHolder delegate supplies the label that shows the middle sample's prompt. The fixture
 * repeats the carousel geometry: item width w() is kHeight*226/300, step() adds kItemSpacing, and
 * centredOffset(k) gives the content offset that centres item k. middleItem() finds the visible
 * cell whose centre lies within half an item of the viewport middle. The tests cover the start at
 * item 504 of 1000, opacity by distance, snapping after a drag, samples cycling by item modulo 8,
 * and neighbour picture scale.
 */
#include "compose/onboarding/Carousel.h"
#include "compose/onboarding/CarouselCell.h"
#include "platform/views/Label.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

// Tells the carousel where its prompt goes.
class PromptHolder : public CarouselDelegate {
public:
    // The holder owns the label; the carousel only gets a raw pointer, valid while `holder` lives.
    std::shared_ptr<Label> label = std::make_shared<Label>();
    Label* carouselPromptLabel() override { return label.get(); }
};

std::vector<CarouselEntry> samples()
{
    std::vector<CarouselEntry> entries;
    // Each picture gets a different red level, i/8, and the prompt "prompt i", so items can be
    // told apart.
    for (int i = 0; i < 8; ++i)
        entries.push_back({Picture::draw({8, 8}, 1, [i](cairo_t* cr) {
                               cairo_set_source_rgb(cr, i / 8.0, 0.5, 0.5);
                               cairo_paint(cr);
                           }),
                           "prompt " + std::to_string(i)});
    return entries;
}

class CarouselTest : public test::VirtualClockTest {
protected:
    static constexpr double kWidth = 390, kHeight = 300;

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{kWidth, 844}, 1);
        carousel = std::make_shared<Carousel>(samples());
        carousel->setFrame({0, 100, kWidth, kHeight});
        // Set before the first settle, the point at which the tests already expect "prompt 0" in
        // the label.
        carousel->carouselDelegate = holder;
        host->window().addSubview(carousel);
        settle();
    }
    void TearDown() override
    {
        carousel.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }
    void settle(double seconds = 0)
    {
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    // Lets a fling or bounce run out.
    void settleMotion()
    {
        // At most 600 frames of 1/60 s, so a motion that never stops still ends the loop after 10
        // virtual seconds.
        for (int i = 0; i < 600 && (carousel->isDecelerating() || carousel->isAnimating()); ++i)
            settle(1.0 / 60);
        settle();
    }
    // For kHeight 300 this is 226.
    double w() const { return kHeight * 226 / 300; }
    double step() const { return w() + Carousel::kItemSpacing; }
    // The offset that puts item k in the middle.
    double centredOffset(int k) const { return k * step() + w() / 2 - kWidth / 2; }
    // The item whose cell is in the middle now.
    int middleItem() const
    {
        // Compares each cell centre, taken relative to the scrolled viewport, with the viewport
        // middle; -1 when no cell is within half an item.
        for (const auto& cell : carousel->visibleCells())
            if (std::abs(cell->center().x - kWidth / 2 - carousel->contentOffset().x) < w() / 2)
                return carousel->indexPath(*cell)->item;
        return -1;
    }

    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<PromptHolder> holder = std::make_shared<PromptHolder>();
    std::shared_ptr<Carousel> carousel;
};

TEST_F(CarouselTest, StartsWithItem504TheFirstSampleInTheMiddle)
{
    EXPECT_TRUE(carousel->didLoad());
    EXPECT_EQ(carousel->numberOfItems(0), 1000);
    EXPECT_DOUBLE_EQ(carousel->decelerationRate, ScrollView::kDecelerationFast);
    EXPECT_NEAR(carousel->contentOffset().x, centredOffset(504), 1e-6);
    EXPECT_EQ(middleItem(), 504);
    EXPECT_EQ(carousel->currentIndex(), 0);
    EXPECT_EQ(holder->label->text(), "prompt 0");
    auto middle = carousel->cellForItem({0, 504});
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->frame().size.width, w());
    EXPECT_DOUBLE_EQ(middle->frame().size.height, kHeight);
    EXPECT_DOUBLE_EQ(middle->alpha(), 1);
    // Item 505 is one full step away, past 0.7w, so it sits at the floor opacity.
    EXPECT_DOUBLE_EQ(carousel->cellForItem({0, 505})->alpha(), Carousel::kMinimumOpacity) << "a whole item away";
}

TEST_F(CarouselTest, OpacityFallsWithDistanceDownTo30Percent)
{
    struct Case {
        double distance, opacity;
    } cases[] = {{0, 1}, {w() / 2, 0.5}, {w() * 0.7, 0.3}, {w() * 3, 0.3}};
    for (const auto& c : cases)
        EXPECT_NEAR(carousel->opacityAt(c.distance), c.opacity, 1e-12) << c.distance;
    // A shift of w/4 moves item 504 a quarter item off centre, so its alpha is 0.75.
    carousel->setContentOffset({centredOffset(504) + w() / 4, 0});
    settle();
    EXPECT_NEAR(carousel->cellForItem({0, 504})->alpha(), 0.75, 1e-9);
}

TEST_F(CarouselTest, ADragComesToRestWithTheNearestItemCentred)
{
    const double base = centredOffset(504);
    struct Case {
        double proposed;
        int item;
    } cases[] = {{base + 10, 504}, {base - 10, 504}, {base + step() * 0.6, 505}, {base - step() * 1.4, 503},
                 {base + step() * 3.2, 507}};
    for (const auto& c : cases)
        EXPECT_NEAR(carousel->snappedOffset(c.proposed), centredOffset(c.item), 1e-6) << c.proposed - base;

    // A real drag to the left by most of an item, released slowly.
    const Point from{300, 250};
    host->pointerDown(from);
    // Twenty 50 ms moves spread the drag over one second, so the release is slow and carries no
    // fling further.
    for (int i = 1; i <= 20; ++i) {
        loop().advance(0.05);
        host->pointerMove(from - Point{i * 0.7 * step() / 20, 0});
    }
    host->pointerUp(from - Point{0.7 * step(), 0});
    settleMotion();
    EXPECT_NEAR(carousel->contentOffset().x, centredOffset(505), 0.5);
    EXPECT_EQ(middleItem(), 505);
    EXPECT_EQ(holder->label->text(), "prompt 1") << "the prompt follows the middle sample";
}

TEST_F(CarouselTest, FarAwayItemsKeepCyclingThroughTheEightSamples)
{
    for (int item : {0, 7, 8, 499, 996, 999}) {
        // clampedOffset keeps the offset inside the content for the end items 0 and 999, which
        // cannot be centred.
        carousel->setContentOffset(carousel->clampedOffset({centredOffset(item), 0}));
        settle();
        auto cell = std::dynamic_pointer_cast<CarouselCell>(carousel->cellForItem({0, item}));
        ASSERT_TRUE(cell) << item;
        EXPECT_TRUE(cell->imageV->image().isSameAs(carousel->images()[size_t(item % 8)].image)) << item;
    }
    carousel->setContentOffset({centredOffset(998), 0});
    settle();
    // 998 % 8 is 6, so the label shows the seventh sample's prompt.
    EXPECT_EQ(holder->label->text(), "prompt 6");
    EXPECT_EQ(carousel->currentIndex(), 998 % 8);
}

TEST_F(CarouselTest, TheCellsAt499And501ShowTheirPictureAt90Percent)
{
    // With 500 centred, its neighbours 499 and 501 are drawn at kNeighbourScale and 500 at full
    // size.
    carousel->setContentOffset({centredOffset(500), 0});
    settle();
    for (int item : {499, 501}) {
        auto cell = std::dynamic_pointer_cast<CarouselCell>(carousel->cellForItem({0, item}));
        ASSERT_TRUE(cell) << item;
        EXPECT_DOUBLE_EQ(cell->imageV->transform().a, Carousel::kNeighbourScale) << item;
    }
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<CarouselCell>(carousel->cellForItem({0, 500}))->imageV->transform().a, 1);
    // Far away the reused cells are whole again.
    carousel->setContentOffset({centredOffset(520), 0});
    settle();
    for (const auto& cell : carousel->visibleCells())
        EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<CarouselCell>(cell)->imageV->transform().a, 1);
}

} // namespace
} // namespace qm
