// The prompt screen in the smallest window it supports (320 x 568): every control is inside
// the window and takes a touch at its middle.

#include "tests/compose/prompt/PromptScreenFixture.h"

#include "ui/grid/ImageCollectionCell.h"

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

// Kept pictures in the smallest window: the newest card shows below the panel with its
// three lines inside the card, and a tap on it opens the kept result.
TEST_F(PromptScreenTest, TheHistoryPageShowsItsCardsInASmallWindow)
{
    resize({320, 568});
    keep("1699999999.5", "a paper boat drifting down a rainy street past glowing shop windows", 7, {512, 512});
    keep("1700000000.25", "a red fox asleep in fresh snow", 148834, {512, 384});
    open();
    tapView(*find("page1"));
    settle(Discover::kPageDuration + 0.1);
    if (const char* folder = std::getenv("QUILLMERE_SCREENSHOTS"))
        host->writeScreenshot(std::string(folder) + "/history-320x568.png");

    auto card = std::dynamic_pointer_cast<ImageCollectionCell>(layout().historyCol->cellForItem({0, 0}));
    ASSERT_TRUE(card);
    ASSERT_EQ(card->restorationIdentifier(), "1700000000.25");
    const Rect cardFrame = card->convert(card->bounds(), nullptr);
    const double panelBottom = layout().promptView->convert(layout().promptView->bounds(), nullptr).maxY();
    EXPECT_GE(cardFrame.minX(), 0);
    EXPECT_LE(cardFrame.maxX(), 320.5);
    EXPECT_GE(cardFrame.minY(), panelBottom);
    EXPECT_LT(cardFrame.minY() + 60, 568) << "the card starts in view";
    ASSERT_EQ(card->labels.size(), 3u);
    for (const auto& label : card->labels) {
        SCOPED_TRACE(label->text());
        const Rect f = label->convert(label->bounds(), nullptr);
        EXPECT_GE(f.minX(), cardFrame.minX());
        EXPECT_LE(f.maxX(), cardFrame.maxX());
    }
    EXPECT_EQ(card->labels[2]->text(), "Seed: 148834");

    const Rect picture = card->imgV->convert(card->imgV->bounds(), nullptr);
    tap({picture.midX(), std::min(picture.midY(), (cardFrame.minY() + 567) / 2)});
    settle(0.5);
    ASSERT_EQ(calls->opened.size(), 1u);
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
}

} // namespace
} // namespace qm::test
