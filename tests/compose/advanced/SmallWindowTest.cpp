// The advanced settings in the smallest window they support (320 x 568): every control is
// inside the window horizontally and, once the form is scrolled to it, takes a touch.

#include "tests/compose/advanced/AdvancedFixture.h"
#include "ui/menus/DiscoverDrop.h"

#include <cstdlib>

namespace qm::test {
namespace {

TEST_F(AdvancedTest, EveryControlIsReachableInASmallWindow)
{
    resize({320, 568});
    value().setPrompt("a lighthouse on a cliff at sunset, waves crashing below, warm golden light");
    openPushed();
    if (const char* folder = std::getenv("QUILLMERE_SCREENSHOTS"))
        host->writeScreenshot(std::string(folder) + "/advanced-320x568.png");
    ScrollView& form = *layout().scrollV;
    for (const char* id : {"backB", "guidesB", "continueB", "promptInput", "clearWordsB", "ideasB", "styleB",
                           "colorsB", "keywords_1", "keywords_2", "keywords_3", "promptStrengthRow", "stepsRow",
                           "samplerRow", "sizeRow", "uploadRow", "seedNumber", "seedSwitch"}) {
        SCOPED_TRACE(id);
        View* view = find(id);
        ASSERT_TRUE(view);
        if (view->isDescendant(&form)) {
            const Rect inForm = view->convert(view->bounds(), layout().viewToScroll.get());
            form.setContentOffset(form.clampedOffset({0, inForm.midY() - form.bounds().height() / 2}));
            settle();
        }
        const Rect f = view->convert(view->bounds(), nullptr);
        EXPECT_GE(f.minX(), 0);
        EXPECT_LE(f.maxX(), 320.5);
        auto hit = host->window().hitTest(f.center(), nullptr);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit.get() == view || hit->isDescendant(view)) << "covered by " << hit->className();
    }
    if (const char* folder = std::getenv("QUILLMERE_SCREENSHOTS"))
        host->writeScreenshot(std::string(folder) + "/advanced-320x568-end.png");
}

// The sampler list opens above its row; in a short window with the form scrolled to its
// end the row moves down first, so every sampler shows in the list without scrolling it.
TEST_F(AdvancedTest, TheSamplerListHasRoomForItsEntriesInASmallWindow)
{
    resize({320, 568});
    openPushed();
    ScrollView& form = *layout().scrollV;
    form.setContentOffset(form.clampedOffset({0, 1e6}));
    settle();
    tapView(*layout().samplerRow);
    settle(0.3);
    std::shared_ptr<DiscoverDrop> drop;
    for (const auto& child : screen->view()->subviews())
        if (auto d = std::dynamic_pointer_cast<DiscoverDrop>(child))
            drop = d;
    ASSERT_TRUE(drop);
    const Rect listArea = drop->scroll->convert(drop->scroll->bounds(), nullptr);
    for (const char* name : {"k_lms", "euler_a", "ddim"}) {
        SCOPED_TRACE(name);
        View* entry = findText(name);
        ASSERT_TRUE(entry);
        const Rect f = entry->convert(entry->bounds(), nullptr);
        EXPECT_GE(f.minY(), listArea.minY() - 0.5);
        EXPECT_LE(f.maxY(), listArea.maxY() + 0.5);
    }
    // The row is still whole in the form and still takes the choice.
    const Rect row = layout().samplerRow->convert(layout().samplerRow->bounds(), nullptr);
    const Rect formArea = form.convert(form.bounds(), nullptr);
    EXPECT_GE(row.minY(), formArea.minY());
    EXPECT_LE(row.maxY(), formArea.maxY());
    tapView(*findText("ddim"));
    settle(0.5);
    EXPECT_EQ(value().sampling, "ddim");
}

} // namespace
} // namespace qm::test
