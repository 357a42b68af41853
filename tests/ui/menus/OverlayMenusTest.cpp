/*
 * Drives the overlay menus, an option alert and a notification through real taps on the fixture's
 * phone-sized window, and checks what each one reports and where it sits. Each test opens a fresh
 * overlay through a helper lambda and settles the virtual clock so the opening finishes. It then
 * taps one of the overlay's own buttons, an unrelated button or the source button. After the tap
 * it reads the completion log, the press counters, and whether the overlay is still a direct child
 * of the host. Outside taps are checked for being passed on or swallowed, and closings for when
 * the overlay leaves the host.
 */
#include "ui/menus/AlertNotificationView.h"
#include "ui/menus/AlertOptionsView.h"
#include "ui/menus/MenuDropDown.h"
#include "ui/menus/MenuDropDown_2.h"

#include "tests/ui/menus/MenuTestSupport.h"

#include <cairo.h>

namespace qm {
namespace {

using test::MenuFixture;

class OverlayMenusTest : public MenuFixture {};

// The host covers the whole window at the origin, so these frames are window frames measured
// against the 47-point top strip and the 34-point bottom strip. A view from y 20 to 120 gets 47 -
// 20 = 27 on top and nothing below. One from y 800 to 844 overlaps the bottom strip, which starts
// at 810, by all 34 points.
TEST_F(OverlayMenusTest, SafeAreaInsetsAreThePartsOfTheWindowStripsInsideAView)
{
    struct Case {
        Rect frame;
        EdgeInsets expected;
    };
    const Case cases[] = {
        {{0, 0, 390, 844}, {47, 0, 34, 0}},
        {{0, 20, 390, 100}, {27, 0, 0, 0}},
        {{10, 300, 100, 100}, {0, 0, 0, 0}},
        {{0, 800, 390, 44}, {0, 0, 34, 0}},
    };
    for (const auto& c : cases) {
        auto v = std::make_shared<View>(c.frame);
        host->addSubview(v);
        EXPECT_EQ(v->safeAreaInsets(), c.expected) << c.frame.y();
        v->removeFromSuperview();
        // Once detached the view is in no window, so it has no insets at all.
        EXPECT_EQ(v->safeAreaInsets(), EdgeInsets{});
    }
}

TEST_F(OverlayMenusTest, MenuDropDownReportsTheButtonOrMinusOneOutside)
{
    int sourcePresses = 0, otherPresses = 0;
    auto source = addButton({150, 200, 90, 40}, &sourcePresses);
    auto other = addButton({20, 700, 80, 40}, &otherPresses);
    // Each call builds a new menu that writes into the same results log, which is why the log is
    // cleared before every reopening.
    auto open = [&] {
        auto menu = std::make_shared<MenuDropDown>();
        menu->title = "Sort by";
        menu->completion = record();
        menu->show(*host, *source, {{"Newest", {}}, {"Oldest", {}}, {"Name", {}}});
        settle();
        return menu;
    };

    auto menu = open();
    EXPECT_TRUE(menu->isDown);
    // The source ends at y 240 (200 + 40), and the back pane is expected to start 8 points below
    // that.
    EXPECT_NEAR(menu->back->frame().minY(), 248, 1e-9);
    // The third row is index 2, and that index is what the completion receives.
    tapCenter(*menu->buttons[2]);
    EXPECT_EQ(results, std::vector<int>{2});
    loop().advance(0.25);
    EXPECT_FALSE(isIn(*menu, *host));

    results.clear();
    menu = open();
    tapCenter(*other);
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_EQ(otherPresses, 1); // the touch went on

    results.clear();
    menu = open();
    tapCenter(*source);
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_EQ(sourcePresses, 0); // swallowed
    menu->tap(*other); // not one of its buttons, after closing: nothing more
    EXPECT_EQ(results, std::vector<int>{-1});
}

TEST_F(OverlayMenusTest, MenuDropDownCollapsesTowardsItsSource)
{
    struct Case {
        const char* name;
        Rect source;
        bool isDown;
        double sx; // sign of dx in units of 0.1 × width
        double sy;
    };
    // The source lies left of the menu's middle when the menu is pushed right by the margin.
    const Case cases[] = {
        {"left, down", {0, 300, 40, 40}, true, 1, -1},
        {"left, up", {0, 300, 40, 40}, false, -1, 1},
        {"right, down", {330, 300, 60, 40}, true, -1, -1},
        {"right, up", {330, 300, 60, 40}, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        auto source = addButton(c.source, &presses);
        auto menu = std::make_shared<MenuDropDown>();
        menu->show(*host, *source, {{"One", {}}, {"Two", {}}});
        settle();
        Size size = menu->blur->bounds().size;
        // Set after show so that each case tests one direction, whatever direction show picked.
        menu->isDown = c.isDown;
        // Without animation the transform and alpha hold their end values at once. Both panes get
        // a scale of 0.8 and a shift of a tenth of their size, with the signs taken from the
        // table.
        View::performWithoutAnimation([&] { menu->collapse(); });
        for (View* pane : {static_cast<View*>(menu->blur.get()), menu->back.get()}) {
            AffineTransform t = pane->transform();
            EXPECT_NEAR(t.a, 0.8, 1e-9);
            EXPECT_NEAR(t.tx, c.sx * 0.1 * size.width, 1e-9);
            EXPECT_NEAR(t.ty, c.sy * 0.1 * size.height, 1e-9);
            EXPECT_EQ(pane->alpha(), 0.0);
        }
        menu->removeFromSuperview();
        source->removeFromSuperview();
    }
}

TEST_F(OverlayMenusTest, MenuDropDown2HangsUnderItsSourceAndClosesSilentlyOutside)
{
    int sourcePresses = 0, otherPresses = 0;
    auto source = addButton({200, 120, 150, 36}, &sourcePresses);
    auto other = addButton({20, 700, 80, 40}, &otherPresses);
    auto open = [&] {
        auto menu = std::make_shared<MenuDropDown_2>();
        menu->completion = record();
        menu->show(*host, *source, {"Share", "Save", "Delete"});
        window->prepareFrame(); // first drawing builds and opens it
        EXPECT_TRUE(menu->didLoad);
        settle();
        return menu;
    };

    auto menu = open();
    // The menu is a direct child of the host, so its frame is in host points. It starts at the
    // source's x of 200, matches the source's 150-point width and sits 6 points under the source's
    // bottom at 120 + 36 = 156. Its height is one row for each of the three items.
    EXPECT_EQ(menu->frame(), (Rect{200, 162, 150, 3 * MenuDropDown_2::kRowHeight}));
    EXPECT_EQ(menu->blur->frame(), menu->bounds());
    // Row labels are inset 14 points on each side of the 150-point row.
    EXPECT_EQ(menu->buttons[2]->subviews().front()->frame(), (Rect{14, 0, 150 - 28, MenuDropDown_2::kRowHeight}));
    tapCenter(*menu->buttons[1]);
    EXPECT_EQ(results, std::vector<int>{1});
    loop().advance(0.25); // the closing spring ends; removal follows a quarter second later
    EXPECT_TRUE(isIn(*menu, *host));
    loop().advance(0.26);
    EXPECT_FALSE(isIn(*menu, *host));

    results.clear();
    menu = open();
    tapCenter(*other);
    // Unlike MenuDropDown, an outside tap here makes no completion call at all, not even -1.
    EXPECT_TRUE(results.empty()); // outside touches report nothing here
    EXPECT_EQ(otherPresses, 1);
    EXPECT_TRUE(menu->isClosing());

    menu = open();
    tapCenter(*source);
    EXPECT_EQ(sourcePresses, 0);
    EXPECT_TRUE(menu->isClosing());
}

TEST_F(OverlayMenusTest, AlertOptionsReportTheOptionOrCloseQuietlyOutside)
{
    int otherPresses = 0;
    auto other = addButton({20, 780, 80, 40}, &otherPresses);
    auto open = [&] {
        auto alert = std::make_shared<AlertOptionsView>();
        alert->title = {"Delete picture?", std::nullopt};
        alert->descript = StringStyle{"It leaves the history for good.", paletteColor("Gray50")};
        alert->options = {{"Delete", paletteColor("Sub_Red")}, {"Keep", std::nullopt}};
        alert->action = record();
        alert->show(*host);
        settle(0.35);
        return alert;
    };

    auto alert = open();
    EXPECT_NEAR(alert->alert->frame().width(), 240, 1e-9);
    // The expected height is written as 80 plus 80 for each option, and there are two options.
    EXPECT_NEAR(alert->alert->frame().height(), 80 + 2 * 80, 1e-9);
    EXPECT_EQ(alert->labels[0]->textColor(), paletteColor("Sub_Red"));
    // Two options leave one spacer between them.
    EXPECT_EQ(alert->spacer.size(), 1u);
    tapCenter(*alert->buttons[1]);
    EXPECT_EQ(results, std::vector<int>{1});
    // The dimming background clears as soon as an option is chosen, while the card itself is
    // removed 0.3 s later.
    EXPECT_EQ(alert->backgroundColor(), Color::clear());
    loop().advance(0.3);
    EXPECT_FALSE(isIn(*alert, *host));

    results.clear();
    alert = open();
    tapCenter(*alert->topbar); // inside the card but not an option: nothing
    EXPECT_FALSE(alert->isClosing());
    tapCenter(*other);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(otherPresses, 1);
    EXPECT_TRUE(alert->isClosing());
    // The card shrinks on its top edge.
    Rect full = alert->alert->bounds();
    Rect shrunk = alert->alert->frame();
    EXPECT_NEAR(shrunk.height(), 0.8 * full.height(), 1e-9);
    // This is read with no clock advance, so the frame already holds the closing size. Its top
    // still equals the full card's top, which is the centre minus half the full height.
    EXPECT_NEAR(shrunk.minY(), alert->alert->center().y - full.height() / 2, 1e-9);
}

TEST_F(OverlayMenusTest, NotificationLetsTouchesThroughAndPlacesItsIcon)
{
    int presses = 0;
    auto beneath = addButton({0, 0, 390, 100}, &presses);
    // A 20 by 20 point all-white picture at scale 2, used only so the icon has an image.
    Picture dot = Picture::draw({20, 20}, 2, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    });
    for (bool onLeft : {true, false}) {
        SCOPED_TRACE(onLeft);
        auto note = std::make_shared<AlertNotificationView>();
        note->text = "Saved to Photos";
        note->icon = std::make_shared<IconOptions>();
        note->icon->image = dot;
        note->icon->onLeft = onLeft;
        Size size = note->fittingSize(350);
        note->setFrame({20, 30, size.width, size.height});
        host->addSubview(note);
        window->prepareFrame();
        EXPECT_FALSE(note->isUserInteractionEnabled());
        ASSERT_EQ(note->subviews().size(), 2u);
        EXPECT_EQ(note->label->automationText(), "Saved to Photos");
        Rect icon = note->iconV->frame(), text = note->label->frame();
        // The icon sits wholly before the text when onLeft is set, and wholly after it otherwise.
        if (onLeft)
            EXPECT_LE(icon.maxX(), text.minX());
        else
            EXPECT_GE(icon.minX(), text.maxX());
        // The note has interaction turned off, so this tap falls through to the button beneath,
        // which covers y 0 to 100. Each of the two iterations adds one press.
        tap({40, 50});
        note->removeFromSuperview();
    }
    EXPECT_EQ(presses, 2);
}

} // namespace
} // namespace qm
