/*
 * Tests the image size page over composition state built from an empty catalogue, whose width and
 * height lists run from 256 at index 0 to 512 at index 4, with 384 at index 2. The sliders snap to
 * five stops, so value 0.5 is entry 2. Dragging a thumb past a track end selects the end entry,
 * updates the labels and posts discoverImageSize, counted by `posted`. The preview keeps the
 * chosen width-to-height ratio, as large as fits and centred in its area.
 */
#include "compose/pages/DiscoverImageSize.h"
#include "tests/compose/pages/PageFixture.h"

namespace qm {
namespace {

class SizePageTest : public test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // An empty JSON object as the catalogue, with style pictures from the temporary images
        // directory.
        discover = test::makeDiscover("{}", *artwork);
    }
    void openPage()
    {
        page = std::make_shared<DiscoverImageSize>(discover);
        open(page);
    }
    // The imageSize pair holds the widths first and the heights second.
    Datas<double>& widths() { return *discover->value->imageSize.first; }
    Datas<double>& heights() { return *discover->value->imageSize.second; }
    // Drags the slider's thumb well past one end.
    void dragToEnd(SliderGradient& slider, bool right)
    {
        // The thumb's centre in window points.
        const Point thumb = slider.convert(slider.thumb->frame().center(), nullptr);
        const Rect track = inWindow(slider);
        // Ends 40 points beyond the track in 12 moves over 0.3 seconds, then waits out the
        // preview's animation.
        drag(thumb, {right ? track.maxX() + 40 : track.minX() - 40, thumb.y}, 0.3, 12);
        settle(DiscoverImageSize::kPreviewDuration);
    }
    Size previewSize() const { return page->preview()->frame().size; }

    test::TempDir images;
    // Declared after `images`, so that directory already exists when this is built.
    std::unique_ptr<Artwork> artwork = std::make_unique<Artwork>(images.path());
    std::shared_ptr<DiscoverValue> discover;
    std::shared_ptr<DiscoverImageSize> page;
    // Counts every discoverImageSize post from the fixture's construction on.
    test::Counter posted{notes::discoverImageSize};
};

TEST_F(SizePageTest, SlidersStartAtTheChosenEntries)
{
    // Set before opening, so the width slider starts at stop 2, value 2/4 = 0.5.
    widths().indexSelect = 2;
    openPage();
    EXPECT_EQ(page->view()->restorationIdentifier(), "imageSize");
    EXPECT_EQ(page->widthSlider()->valueSnapCount, 5);
    EXPECT_DOUBLE_EQ(page->widthSlider()->value(), 0.5);
    EXPECT_DOUBLE_EQ(page->heightSlider()->value(), 1.0);
    EXPECT_EQ(page->widthText()->text(), "384");
    EXPECT_EQ(page->heightText()->text(), "512");
    EXPECT_EQ(page->consumeText()->text(), "384x512");
    EXPECT_EQ(posted.count, 0) << "opening changes nothing";
}

TEST_F(SizePageTest, SliderEndsGive256And512AndEveryMoveIsAnnounced)
{
    openPage();
    dragToEnd(*page->widthSlider(), false);
    EXPECT_EQ(widths().indexSelect, 0);
    EXPECT_EQ(page->widthText()->text(), "256");
    EXPECT_GE(posted.count, 1);
    EXPECT_EQ(discover->value->selectedWidth(), 256);

    const int before = posted.count;
    dragToEnd(*page->widthSlider(), true);
    EXPECT_EQ(widths().indexSelect, 4);
    EXPECT_EQ(page->widthText()->text(), "512");
    EXPECT_GT(posted.count, before);
    EXPECT_EQ(heights().indexSelect, 4) << "the other list is untouched";
}

TEST_F(SizePageTest, ThePreviewKeepsTheChosenAspect)
{
    openPage();
    EXPECT_NEAR(previewSize().width, previewSize().height, 1e-9);

    dragToEnd(*page->heightSlider(), false);
    // Width still 512 and height now 256: the label reads width x height, a ratio of 2.
    EXPECT_EQ(page->consumeText()->text(), "512x256");
    ASSERT_GT(previewSize().height, 0);
    EXPECT_NEAR(previewSize().width / previewSize().height, 2.0, 1e-9) << "twice as wide as high";
    // As large as fits, centred.
    const Rect area = page->previewSize()->bounds();
    // A largest ratio of 1 means the preview touches the area on one axis and fits within it on
    // the other.
    EXPECT_NEAR(std::max(previewSize().width / area.size.width, previewSize().height / area.size.height), 1, 1e-9);
    EXPECT_NEAR(page->preview()->frame().midX(), area.midX(), 1e-9);
    EXPECT_NEAR(page->preview()->frame().midY(), area.midY(), 1e-9);

    dragToEnd(*page->widthSlider(), false);
    dragToEnd(*page->heightSlider(), true);
    EXPECT_EQ(page->consumeText()->text(), "256x512");
    EXPECT_NEAR(previewSize().height / previewSize().width, 2.0, 1e-9);
    // 256 x 512 is taller than wide, so it fills the area's height.
    EXPECT_NEAR(previewSize().height, area.size.height, 1e-9) << "a tall box fills the height";
}

TEST_F(SizePageTest, StopsMapToEveryEntry)
{
    // A slider on its own, not on the page, to check the index mapping alone.
    SliderGradient slider;
    slider.valueSnapCount = 5;
    const double fractions[] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 5; ++i) {
        slider.setValue(fractions[i]);
        EXPECT_EQ(DiscoverImageSize::indexFor(slider), i);
    }
    // 0.75 - 1e-12 times 4 is just under 3, and must still give stop 3 rather than 2.
    slider.setValue(3.0 / 4 - 1e-12); // a stop reached through rounding noise
    EXPECT_EQ(DiscoverImageSize::indexFor(slider), 3);
}

} // namespace
} // namespace qm
