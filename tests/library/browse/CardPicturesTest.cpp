// Card pictures: scaled copies at the card's pixel width, kept for recent cards only.

#include "library/browse/CardPictures.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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

TEST(CardPictures, DecodesFilePicturesIntoACopyAndKeepsOnlyRecentCards)
{
    test::TempDir dir;
    std::vector<Picture> files;
    for (int i = 0; i < 4; ++i) {
        auto path = dir.path() / ("p" + std::to_string(i) + ".jpeg");
        ASSERT_TRUE(gradientPicture({256, 256}).writeJPEG(path));
        auto picture = Picture::fromFile(path);
        ASSERT_TRUE(picture);
        files.push_back(*picture);
    }
    CardPictures cards(2);
    Picture first = cards.forCard(files[0], 64);
    EXPECT_EQ(first.pixelWidth(), 64);
    EXPECT_FALSE(files[0].isDecoded()) << "the history's picture stays undecoded";
    EXPECT_TRUE(cards.forCard(files[0], 64).isSameAs(first)) << "a card shown again reuses its copy";
    EXPECT_FALSE(cards.forCard(files[0], 128).isSameAs(first)) << "another width is another copy";

    cards.forCard(files[1], 64);
    cards.forCard(files[2], 64);
    EXPECT_EQ(cards.size(), 2u);
    EXPECT_FALSE(cards.forCard(files[0], 64).isSameAs(first)) << "the oldest copy was let go";
}

} // namespace
} // namespace qm
