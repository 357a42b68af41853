// The advanced settings in the smallest window they support (320 x 568): every control is
// inside the window horizontally and, once the form is scrolled to it, takes a touch.

#include "tests/compose/advanced/AdvancedFixture.h"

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

} // namespace
} // namespace qm::test
