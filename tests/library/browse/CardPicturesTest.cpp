// Card pictures: copies scaled to the card's pixel width, made off the main thread, shown
// when they arrive, and kept for recent cards only.

#include "library/browse/CardPictures.h"

#include "platform/views/ImageView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace qm {
namespace {

Picture gradientPicture(Size size)
{
    return Picture::draw(size, 1, [&](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, size.width, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0, 0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0, 0, 1);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

TEST(CardPictures, ScalesWiderPicturesToTheCardKeepingTheirShapeAndSize)
{
    Picture wide = gradientPicture({400, 200});
    Picture card = CardPictures::scaled(wide, 100);
    EXPECT_EQ(card.pixelWidth(), 100);
    EXPECT_EQ(card.pixelHeight(), 50);
    EXPECT_EQ(card.size(), (Size{400, 200}));
    // Left stays red, right stays blue.
    EXPECT_GT(card.pixel(2, 25).r, 200);
    EXPECT_GT(card.pixel(97, 25).b, 200);

    // No wider than the card, empty, or an unknown width: the picture itself.
    Picture small = gradientPicture({80, 80});
    EXPECT_TRUE(CardPictures::scaled(small, 100).isSameAs(small));
    EXPECT_TRUE(CardPictures::scaled(wide, 0).isSameAs(wide));
    EXPECT_TRUE(CardPictures::scaled(Picture(), 100).isEmpty());
}

// Background jobs held until the test runs them.
class HeldJobsTest : public test::VirtualClockTest {
protected:
    std::deque<std::function<void()>> jobs;
    std::shared_ptr<CardPictures> cards(size_t capacity)
    {
        return std::make_shared<CardPictures>(capacity, [this](std::function<void()> job) { jobs.push_back(std::move(job)); });
    }
    void runJobs()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        loop().drain();
    }
};

TEST_F(HeldJobsTest, ACardShowsItsCopyWhenItArrivesAndAgainAtOnce)
{
    test::TempDir dir;
    auto path = dir.path() / "kept.jpeg";
    ASSERT_TRUE(gradientPicture({256, 256}).writeJPEG(path));
    Picture kept = *Picture::fromFile(path);
    auto pictures = cards(4);
    auto view = std::make_shared<ImageView>();

    pictures->show(kept, 64, *view);
    EXPECT_TRUE(view->image().isEmpty()) << "nothing until the copy is made";
    EXPECT_EQ(pictures->inFlight(), 1u);
    // A second card with the same picture waits for the same copy.
    auto twin = std::make_shared<ImageView>();
    pictures->show(kept, 64, *twin);
    EXPECT_EQ(jobs.size(), 1u);
    runJobs();
    EXPECT_EQ(view->image().pixelWidth(), 64);
    EXPECT_TRUE(twin->image().isSameAs(view->image()));
    EXPECT_FALSE(kept.isDecoded()) << "the history's picture stays undecoded";

    // Shown again: the kept copy, at once.
    auto again = std::make_shared<ImageView>();
    pictures->show(kept, 64, *again);
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(again->image().isSameAs(view->image()));
    // A picture that needs no scaling shows as it is.
    Picture small = gradientPicture({32, 32});
    pictures->show(small, 64, *again);
    EXPECT_TRUE(again->image().isSameAs(small));
}

TEST_F(HeldJobsTest, AReusedCardKeepsItsNewPictureAndOnlyRecentCopiesAreKept)
{
    std::vector<Picture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(gradientPicture({200, 100.0 + i}));
    auto store = cards(2);
    auto card = std::make_shared<ImageView>();
    store->show(pictures[0], 50, *card);
    // The card is reused for another row before the first copy arrives.
    store->show(pictures[1], 50, *card);
    runJobs();
    EXPECT_EQ(card->image().size(), pictures[1].size());

    auto other = std::make_shared<ImageView>();
    store->show(pictures[2], 50, *other);
    store->show(pictures[3], 50, *other);
    runJobs();
    EXPECT_EQ(store->size(), 2u);
    EXPECT_FALSE(store->kept(pictures[0], 50)) << "the oldest copies were let go";
    EXPECT_TRUE(store->kept(pictures[3], 50));
}

TEST_F(HeldJobsTest, CopiesArriveFromTheBackgroundThread)
{
    auto pictures = std::make_shared<CardPictures>();
    auto view = std::make_shared<ImageView>();
    pictures->show(gradientPicture({300, 300}), 120, *view);
    ASSERT_TRUE(loop().runUntil([&] { return !view->image().isEmpty(); }, 10));
    EXPECT_EQ(view->image().pixelWidth(), 120);
}

} // namespace
} // namespace qm
