// The prompt screen in the smallest window it supports (320 x 568): every control is inside
// the window and takes a touch at its middle.

#include "tests/compose/prompt/PromptScreenFixture.h"

#include <cstdlib>

namespace qm::test {
namespace {

TEST_F(PromptScreenTest, EveryControlIsReachableInASmallWindow)
{
    resize({320, 568});
    open();
    settle(1);
    // QUILLMERE_SCREENSHOTS=<folder> keeps a picture of the screen for a look.
    if (const char* folder = std::getenv("QUILLMERE_SCREENSHOTS"))
        host->writeScreenshot(std::string(folder) + "/prompt-320x568.png");
    for (const char* id : {"promptInput", "clearWordsB", "ideasB", "keywordsCol", "advancedB", "styleB", "createB",
                           "settingsB", "page0", "page1", "discoverCol"}) {
        SCOPED_TRACE(id);
        View* view = find(id);
        ASSERT_TRUE(view);
        const Rect f = view->convert(view->bounds(), nullptr);
        EXPECT_GE(f.minX(), 0);
        EXPECT_LE(f.maxX(), 320.5);
        EXPECT_LE(f.maxY(), 568);
        Point probe = f.center();
        if (view == layout().discoverCol.get()) {
            // The grid runs under the prompt panel; the part below the panel must be big
            // enough to show cards and take touches.
            const double panelBottom = layout().promptView->convert(layout().promptView->bounds(), nullptr).maxY();
            EXPECT_GE(f.maxY() - panelBottom, 150);
            probe = {f.midX(), (panelBottom + f.maxY()) / 2};
        }
        auto hit = host->window().hitTest(probe, nullptr);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit.get() == view || hit->isDescendant(view)) << "covered by " << hit->className();
    }
    // The labels of the option buttons are not cut.
    for (const auto& pill : {layout().advancedB, layout().styleB})
        EXPECT_GE(pill->bounds().width(), pill->intrinsicContentSize().width) << pill->restorationIdentifier();
}

} // namespace
} // namespace qm::test
