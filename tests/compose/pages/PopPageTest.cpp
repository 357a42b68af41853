/*
 * Tests the sliding pop page through a bare subclass with a fixed 300-point content area that
 * counts calls to dismissal. Each test presents it over the fixture's root controller and drives
 * it with taps, drags and posted gesture notifications on the virtual clock. The box's bottom
 * alignment gives the slide position: 0 when fully shown, kClosedAlign once gone, and below -990
 * before the entry slide starts. A tap above the box, a long enough swipe down, or Done closes it
 * once; stacked pages close one at a time.
 */
#include "compose/pages/DiscoverPopPage.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "tests/compose/pages/PageFixture.h"

namespace qm {
namespace {

// A page with nothing in it but a 300-point content area.
class PlainLayout : public DiscoverPopPageLayout {
public:
    PlainLayout() : DiscoverPopPageLayout("plain", "Plain") {}

protected:
    // The same height whatever the width, so box geometry in these tests does not depend on any
    // text.
    double preferredContentHeight(double) const override { return 300; }
    void layoutContent(const Rect&) override {}
};

class PlainPage : public DiscoverPopPage {
public:
    int dismissals = 0;
    // Counts each call before handing on to the base, so tests can show a page closes exactly
    // once.
    void dismissal() override
    {
        ++dismissals;
        DiscoverPopPage::dismissal();
    }

protected:
    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override { return std::make_shared<PlainLayout>(); }
};

class PopPageTest : public test::PageFixture {
protected:
    // A fresh page for each test, presented only when the test opens it.
    std::shared_ptr<PlainPage> page = std::make_shared<PlainPage>();
    Rect boxInWindow() const { return inWindow(*page->box()); }
    // 0 when fully shown, negative while the box is lower.
    double align() const { return page->alignBottom()->value(); }
};

TEST_F(PopPageTest, EntrySlidesTheBoxUpFromBelowAndDimsTheBackdrop)
{
    presenter->present(page, false);
    settle();
    ASSERT_NE(page->box(), nullptr);
    EXPECT_TRUE(page->didLoad());
    // Before any time passes the box lies wholly below the 844-point window.
    EXPECT_LE(align(), -990) << "the box starts below the window";
    EXPECT_GE(boxInWindow().minY(), 844);

    settle(DiscoverPopPage::kSlideDuration / 2);
    EXPECT_LT(align(), 0);
    EXPECT_GT(align(), -1000);

    settle(DiscoverPopPage::kSlideDuration / 2);
    EXPECT_DOUBLE_EQ(align(), 0);
    // Shown: the visible part ends at the window's bottom (the rest hides the lower corners).
    EXPECT_NEAR(boxInWindow().maxY() - DiscoverPopPageLayout::kCornerRadius, 844, 0.01);
    EXPECT_EQ(page->view()->backgroundColor(), paletteColor("Overlay"));
    EXPECT_EQ(presenter->presentedViewController(), page.get());
}

TEST_F(PopPageTest, TapInsideTheBoxKeepsThePageAndTapJustOutsideClosesIt)
{
    open(page);
    const Rect box = boxInWindow();
    // Both taps land inside the box, one 3 points under its top edge and one near its left side,
    // so neither may close it.
    tap({box.midX(), box.minY() + 3});
    tap({30, box.minY() + 40});
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(page->dismissals, 0);
    EXPECT_TRUE(isShown(*page));

    // Two points above the box's top edge is outside it, and closes the page.
    tap({box.midX(), box.minY() - 2});
    EXPECT_EQ(page->dismissals, 1);
    EXPECT_TRUE(page->isClosing());
    // A second tap while it slides away does not close it twice.
    tap({box.midX(), 100});
    EXPECT_EQ(page->dismissals, 1);
    settle(DiscoverPopPage::kSlideDuration / 2);
    EXPECT_LT(align(), -100);
    EXPECT_GT(align(), DiscoverPopPage::kClosedAlign);
    settle(DiscoverPopPage::kSlideDuration / 2);
    EXPECT_DOUBLE_EQ(align(), DiscoverPopPage::kClosedAlign);
    EXPECT_EQ(page->view()->backgroundColor().value_or(Color::white()).a, 0.0);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_FALSE(isShown(*page));
}

TEST_F(PopPageTest, SwipeDownSpringsBackUnlessItsProjectionPassesMinus250)
{
    // Each case drags down from 30 points inside the box in even steps. The slow ones move at 100
    // points a second, so their distance decides; the flick moves 150 points in 0.03 seconds, 5000
    // points a second, and closes despite its short distance.
    struct Case {
        const char* name;
        double distance, seconds;
        int steps;
        bool closes;
    } cases[] = {
        {"slow 200 points", 200, 2.0, 40, false},
        {"slow 230 points", 230, 2.3, 46, false},
        {"fast flick of 150 points", 150, 0.03, 3, true},
        {"slow 300 points", 300, 3.0, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto swiped = std::make_shared<PlainPage>();
        open(swiped);
        const Rect box = inWindow(*swiped->box());
        const Point from{box.midX(), box.minY() + 30};
        drag(from, from + Point{0, c.distance}, c.seconds, c.steps);
        EXPECT_EQ(swiped->dismissals, c.closes ? 1 : 0);
        settle(DiscoverPopPage::kSlideDuration);
        if (c.closes) {
            EXPECT_EQ(presenter->presentedViewController(), nullptr);
        } else {
            EXPECT_TRUE(isShown(*swiped));
            EXPECT_DOUBLE_EQ(swiped->alignBottom()->value(), 0) << "sprang back";
            // Closes the page that sprang back, so the next case presents over an empty root
            // controller.
            swiped->closePage();
            settle(DiscoverPopPage::kSlideDuration);
        }
        // Every case must leave nothing presented, or the next page would stack over this one.
        ASSERT_EQ(presenter->presentedViewController(), nullptr);
    }
}

TEST_F(PopPageTest, TheBoxFollowsTheFingerWhileSwiping)
{
    open(page);
    const Rect box = boxInWindow();
    const Point from{box.midX(), box.minY() + 30};
    host->pointerDown(from);
    // Ten 12-point moves, 0.05 seconds apart, end 120 points down at 240 points a second.
    for (int i = 1; i <= 10; ++i) {
        loop().advance(0.05);
        host->pointerMove(from + Point{0, 12.0 * i});
    }
    settle();
    // The box moved exactly as far as the finger, and the release at that distance springs it back
    // to 0.
    EXPECT_NEAR(align(), -120, 0.01);
    EXPECT_NEAR(boxInWindow().minY(), box.minY() + 120, 0.01);
    host->pointerUp(from + Point{0, 120});
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_DOUBLE_EQ(align(), 0);
}

TEST_F(PopPageTest, AnnouncementsOfAnotherKindOrFromAnotherPageAreIgnored)
{
    open(page);
    // Not a recogniser at all.
    NotificationCenter::defaultCenter().post(notes::discoverPopTap.text(), std::any(5));
    // Payloads of the wrong type, an int and a string, posted under the raw notification names.
    NotificationCenter::defaultCenter().post(notes::discoverPopPan.text(), std::any(std::string("pan")));
    // A pan announced as a tap, and a tap recogniser that belongs to no page.
    auto pan = std::make_shared<PanGestureRecognizer>();
    page->view()->addGestureRecognizer(pan);
    // Typed as the base recogniser, so only its real kind differs from a tap.
    notes::post(notes::discoverPopTap, static_cast<GestureRecognizer*>(pan.get()));
    // A tap recogniser attached to no view, posted as both a tap and a pan.
    TapGestureRecognizer stray;
    notes::post(notes::discoverPopTap, static_cast<GestureRecognizer*>(&stray));
    notes::post(notes::discoverPopPan, static_cast<GestureRecognizer*>(&stray));
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(page->dismissals, 0);
    EXPECT_TRUE(isShown(*page));
}

TEST_F(PopPageTest, ATapOutsideAStackedPageClosesOnlyThatPage)
{
    open(page);
    auto top = std::make_shared<PlainPage>();
    open(top, page.get());
    ASSERT_EQ(page->presentedViewController(), top.get());

    tap({20, 40}); // above both boxes
    settle(DiscoverPopPage::kSlideDuration);
    // Only the top page counted a dismissal, and the lower one is still presented by the root.
    EXPECT_EQ(top->dismissals, 1);
    EXPECT_EQ(page->dismissals, 0);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_TRUE(isShown(*page));
    EXPECT_EQ(presenter->presentedViewController(), page.get());

    tap({20, 40});
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(page->dismissals, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(PopPageTest, DoneClosesThePage)
{
    open(page);
    auto* layout = dynamic_cast<DiscoverPopPageLayout*>(page->view().get());
    ASSERT_NE(layout, nullptr);
    // Done carries the identifier "pageDoneB".
    EXPECT_EQ(layout->doneButton->restorationIdentifier(), "pageDoneB");
    tapView(*layout->doneButton);
    EXPECT_EQ(page->dismissals, 1);
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

} // namespace
} // namespace qm
