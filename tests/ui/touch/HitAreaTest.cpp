/*
 * Tests the rules that decide whether touch views accept a point. A table of 20 x 20 views checks
 * `pointInside` for grown, shrunk, unbounded and child-only hit areas; whole-window `hitTest` then
 * checks touches passing through overlays into enlarged buttons. UIScrollViewForward is checked
 * with and without its weakly held pass view. Last, UIViewPointDetect's completion is checked on
 * each hit test, and `endEditingOutside` is shown to close the keyboard only once the virtual
 * clock's loop drains.
 */
#include "platform/views/TextField.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"
#include "ui/touch/PassThroughView.h"
#include "ui/touch/UIScrollViewForward.h"
#include "ui/touch/UIScrollViewMultitouch.h"
#include "ui/touch/UIScrollViewPointOut.h"
#include "ui/touch/UIStackViewForwardPointSubview.h"
#include "ui/touch/UIViewBiggerPoint.h"
#include "ui/touch/UIViewPointDetect.h"
#include "ui/touch/UIViewPointOut.h"
#include "ui/touch/UIViewPointSubview.h"
#include "ui/touch/UIVisualBiggerPoint.h"
#include "ui/touch/UIVisualPointSubview.h"

#include <functional>

namespace qm {
namespace {

// A view under test, 20 x 20 at the origin of its own coordinates, set up by `make`.
struct HitCase {
    const char* name;
    std::function<std::shared_ptr<View>()> make;
    // In the view's own coordinates, where its bounds span 0..20 on both axes.
    Point point;
    bool inside;
};

// Opaque unless told otherwise; returned so children can be nested.
std::shared_ptr<View> child(View& parent, Rect frame, double alpha = 1)
{
    auto c = std::make_shared<View>(frame);
    c->setAlpha(alpha);
    parent.addSubview(c);
    return c;
}

template <class T>
std::shared_ptr<View> sized(std::function<void(T&)> setup = {})
{
    auto v = std::make_shared<T>();
    // The frame origin does not matter because the table's points are local; `setup` runs before
    // layout, so a stack view places the children it adds.
    v->setFrame({100, 100, 20, 20});
    if (setup)
        setup(*v);
    v->layoutIfNeeded();
    return v;
}

// Child frames are placed well outside the 20 x 20 bounds so that only the child rule
// can make those points inside.
const HitCase kCases[] = {
    {"bigger: grown by 10 on the left", [] { return sized<UIViewBiggerPoint>(); }, {-9, 25}, true},
    {"bigger: beyond the grown area", [] { return sized<UIViewBiggerPoint>(); }, {-11, 5}, false},
    {"bigger: last point of the grown area", [] { return sized<UIViewBiggerPoint>(); }, {29.5, 29.5}, true},
    {"bigger: just past the grown area", [] { return sized<UIViewBiggerPoint>(); }, {30, 10}, false},
    {"bigger: positive inset shrinks", [] { return sized<UIViewBiggerPoint>([](auto& v) { v.inset = {5, 5}; }); }, {3, 10}, false},
    {"bigger: positive inset keeps the middle", [] { return sized<UIViewBiggerPoint>([](auto& v) { v.inset = {5, 5}; }); }, {10, 10}, true},
    {"bigger: inset larger than the view leaves nothing", [] { return sized<UIViewBiggerPoint>([](auto& v) { v.inset = {15, 15}; }); }, {10, 10}, false},
    {"bigger: inside a far child", [] { return sized<UIViewBiggerPoint>([](auto& v) { child(v, {60, 60, 10, 10}, 0); }); }, {65, 65}, true},
    {"visual bigger: grown area", [] { return sized<UIVisualBiggerPoint>(); }, {-9, 25}, true},
    {"visual bigger: beyond it", [] { return sized<UIVisualBiggerPoint>(); }, {-11, 5}, false},
    {"point out: far away", [] { return sized<UIViewPointOut>(); }, {-1000, 5000}, true},
    {"scroll point out: far away", [] { return sized<UIScrollViewPointOut>(); }, {-1000, 5000}, true},
    {"multitouch: far away", [] { return sized<UIScrollViewMultitouch>(); }, {-1000, 5000}, true},
    {"point subview: own bounds only", [] { return sized<UIViewPointSubview>(); }, {10, 10}, false},
    {"point subview: visible child", [] { return sized<UIViewPointSubview>([](auto& v) { child(v, {60, 60, 10, 10}); }); }, {65, 65}, true},
    {"point subview: transparent child", [] { return sized<UIViewPointSubview>([](auto& v) { child(v, {0, 0, 20, 20}, 0); }); }, {10, 10}, false},
    {"point subview: alpha 0.01 is not enough", [] { return sized<UIViewPointSubview>([](auto& v) { child(v, {0, 0, 20, 20}, 0.01); }); }, {10, 10}, false},
    {"point subview: alpha 0.02 counts", [] { return sized<UIViewPointSubview>([](auto& v) { child(v, {0, 0, 20, 20}, 0.02); }); }, {10, 10}, true},
    {"point subview: grandchild does not count", [] { return sized<UIViewPointSubview>([](auto& v) { child(*child(v, {0, 0, 5, 5}), {40, 40, 10, 10}); }); }, {45, 45}, false},
    {"point subview: child converts the point (bigger child)", [] { return sized<UIViewPointSubview>([](auto& v) {
         // This child spans 50..70 and, if grown by 10 like its parent type, covers 40..80, so
         // (45, 45) lies outside both frames and is inside only through the child's own rule.
         auto b = std::make_shared<UIViewBiggerPoint>(Rect{50, 50, 20, 20});
         v.addSubview(b);
     }); }, {45, 45}, true},
    {"stack: arranged child", [] { return sized<UIStackViewForwardPointSubview>([](auto& v) {
         auto c = std::make_shared<View>(Rect{0, 0, 10, 20});
         v.addArrangedSubview(c);
     }); }, {5, 10}, true},
    {"stack: gap between arranged children", [] { return sized<UIStackViewForwardPointSubview>([](auto& v) {
         // Equal spacing places two 5-wide children at 0..5 and 15..20, leaving 5..15 as a gap
         // that holds (10, 10).
         v.setDistribution(StackView::Distribution::EqualSpacing);
         for (int i = 0; i < 2; ++i)
             v.addArrangedSubview(std::make_shared<View>(Rect{0, 0, 5, 20}));
     }); }, {10, 10}, false},
    {"stack: second arranged child after layout", [] { return sized<UIStackViewForwardPointSubview>([](auto& v) {
         // The same layout; (17, 10) falls in the second child, 15..20.
         v.setDistribution(StackView::Distribution::EqualSpacing);
         for (int i = 0; i < 2; ++i)
             v.addArrangedSubview(std::make_shared<View>(Rect{0, 0, 5, 20}));
     }); }, {17, 10}, true},
    {"stack: plain subview does not count", [] { return sized<UIStackViewForwardPointSubview>([](auto& v) { child(v, {0, 0, 20, 20}); }); }, {10, 10}, false},
    {"stack: transparent arranged child", [] { return sized<UIStackViewForwardPointSubview>([](auto& v) {
         auto c = std::make_shared<View>(Rect{0, 0, 20, 20});
         // A fully transparent arranged child does not count.
         c->setAlpha(0);
         v.addArrangedSubview(c);
     }); }, {10, 10}, false},
    {"visual subview: content child", [] { return sized<UIVisualPointSubview>([](auto& v) { child(*v.contentView(), {60, 60, 10, 10}); }); }, {65, 65}, true},
    {"visual subview: empty content", [] { return sized<UIVisualPointSubview>(); }, {10, 10}, false},
    {"visual subview: transparent content child", [] { return sized<UIVisualPointSubview>([](auto& v) { child(*v.contentView(), {0, 0, 20, 20}, 0); }); }, {10, 10}, false},
    {"pass through: own bounds only", [] { return sized<PassThroughView>(); }, {10, 10}, false},
    {"pass through: transparent child still counts", [] { return sized<PassThroughView>([](auto& v) { child(v, {60, 60, 10, 10}, 0); }); }, {65, 65}, true},
    {"forward without pass view: own bounds", [] { return sized<UIScrollViewForward>(); }, {10, 10}, true},
    {"forward without pass view: outside", [] { return sized<UIScrollViewForward>(); }, {30, 10}, false},
};

TEST(HitAreaTest, PointInsideRules)
{
    // The bigger cases pin a half-open area grown by 10 on every side, -10 up to but not including
    // 30: -9 and 29.5 are in, -11 and 30 are out; an inset of 5 shrinks it to 5..15, and 15 leaves
    // nothing.
    for (const auto& c : kCases) {
        auto view = c.make();
        EXPECT_EQ(view->pointInside(c.point, nullptr), c.inside) << c.name;
    }
}

TEST(HitAreaTest, WindowTouchesPassThroughOverlaysAndReachEnlargedButtons)
{
    auto windowRef = std::make_shared<Window>(Size{300, 300}, 1);
    Window& window = *windowRef;
    auto below = std::make_shared<View>(Rect{0, 0, 300, 300});
    window.addSubview(below);
    auto button = std::make_shared<UIViewBiggerPoint>(Rect{100, 100, 20, 20});
    below->addSubview(button);
    // An overlay over everything that only takes touches on its one visible chip.
    auto overlay = std::make_shared<UIViewPointSubview>(Rect{0, 0, 300, 300});
    window.addSubview(overlay);
    // The visible chip, and a transparent child at 90..130 that overlaps the button's grown area.
    auto chip = child(*overlay, {200, 200, 40, 40});
    auto ghost = child(*overlay, {90, 90, 40, 40}, 0);

    // (91, 115) lies outside the button's 100..120 frame and inside the ghost, yet reaches the
    // button through its grown area.
    EXPECT_EQ(window.hitTest({220, 220}, nullptr), chip);
    EXPECT_EQ(window.hitTest({91, 115}, nullptr), button) << "through the overlay and the invisible child, into the grown area";
    EXPECT_EQ(window.hitTest({50, 50}, nullptr), below);

    // The grown area of a button that is itself the child of a pass-through view.
    auto pass = std::make_shared<PassThroughView>(Rect{0, 0, 10, 10});
    window.addSubview(pass);
    // At 250..270, grown to 240..280, so (245, 45) reaches it although it sits far outside its 10
    // x 10 parent.
    auto small = std::make_shared<UIViewBiggerPoint>(Rect{250, 20, 20, 20});
    pass->addSubview(small);
    EXPECT_EQ(window.hitTest({245, 45}, nullptr), small);
    EXPECT_EQ(window.hitTest({5, 5}, nullptr), below) << "the pass-through view's own bounds are not its";
}

TEST(HitAreaTest, ScrollViewForwardLetsThePassViewDecide)
{
    auto windowRef = std::make_shared<Window>(Size{300, 300}, 1);
    Window& window = *windowRef;
    auto scroll = std::make_shared<UIScrollViewForward>(Rect{0, 0, 300, 100});
    window.addSubview(scroll);
    auto inner = std::make_shared<View>(Rect{0, 0, 300, 100});
    scroll->addSubview(inner);
    // Without a pass view, the scroll view uses its bounds.
    EXPECT_EQ(window.hitTest({10, 10}, nullptr), inner);

    // The pass view lies elsewhere: points are asked in its coordinates.
    auto pass = std::make_shared<View>(Rect{0, 150, 300, 150});
    window.addSubview(pass);
    auto target = child(*pass, {0, 0, 50, 50});
    // The scroll view sits at the window origin, so its points equal window points; (10, 160) is
    // (10, 10) in the pass view.
    scroll->passView = pass;
    EXPECT_FALSE(scroll->pointInside({10, 10}, nullptr)) << "(10, 10) is above the pass view";
    EXPECT_TRUE(scroll->pointInside({10, 160}, nullptr));
    EXPECT_EQ(scroll->hitTest({10, 160}, nullptr), target);
    EXPECT_EQ(scroll->hitTest({100, 200}, nullptr), pass);
    // Nothing else covers (10, 10), so the hit falls through to the window itself.
    EXPECT_EQ(window.hitTest({10, 10}, nullptr), std::shared_ptr<View>(windowRef)) << "the scroll view takes no touch the pass view refuses";

    pass.reset(); // weak: gone with its owner
    target.reset();
    // The last subview is the pass view; removing it drops the last strong reference, and the
    // scroll view returns to its bounds rule.
    window.subviews().back()->removeFromSuperview();
    EXPECT_EQ(window.hitTest({10, 10}, nullptr), inner);
}

class PointDetectTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{300, 600}, 1);
    // The root covers the whole window, so every tap inside it tests the root.
    std::shared_ptr<UIViewPointDetect> root = std::make_shared<UIViewPointDetect>(Rect{0, 0, 300, 600});
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{20, 20, 200, 40});
    std::shared_ptr<View> toolBar = std::make_shared<View>(Rect{0, 500, 300, 50});
    std::shared_ptr<View> panel = std::make_shared<View>(Rect{0, 100, 300, 300});
    std::shared_ptr<View> nestedBar = std::make_shared<View>(Rect{0, 0, 300, 40});
    std::vector<bool> reports;

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window->addSubview(root);
        root->addSubview(field);
        toolBar->setRestorationIdentifier("toolBar");
        root->addSubview(toolBar);
        root->addSubview(panel);
        // Same identifier as the tool bar, but under `panel`, so the direct-subview rule does not
        // see it.
        nestedBar->setRestorationIdentifier("toolBar"); // not a direct subview
        panel->addSubview(nestedBar);
        // Only the field is watched; the tool bar is detected through its identifier.
        root->viewToDetect = {field};
    }
    void tap(Point p)
    {
        // Touch id 1 is sent straight to the dispatcher, and the loop is not drained, so deferred
        // work waits for the caller.
        window->touchDispatcher().began({{1, p}});
        window->touchDispatcher().ended({{1, p}});
    }
};

TEST_F(PointDetectTest, ReportsWatchedViewsAndDirectToolBarsOnEveryTest)
{
    root->completion = [this](bool d) { reports.push_back(d); };
    struct Case {
        Point p;
        bool detected;
    } cases[] = {
        {{30, 30}, true},    // the watched field
        {{150, 520}, true},  // a "toolBar" not in the list
        {{150, 120}, false}, // a "toolBar" below another view does not count
        {{150, 450}, false}, // empty root
    };
    for (auto& c : cases) {
        reports.clear();
        // The answer stays the plain bounds rule; the completion gets exactly one report per call
        // saying whether the point hit a watched view or a direct tool bar.
        EXPECT_TRUE(root->pointInside(c.p, nullptr)) << "the answer is the plain bounds rule";
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.detected) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(root->pointInside({-5, 30}, nullptr));

    // Each hit test of one touch runs the completion again.
    reports.clear();
    // Two hit tests for the same point give two reports.
    window->hitTest({30, 30}, nullptr);
    window->hitTest({30, 30}, nullptr);
    EXPECT_EQ(reports, (std::vector<bool>{true, true}));
}

TEST_F(PointDetectTest, TouchingElsewhereClosesTheKeyboardOnTheNextTurn)
{
    // Taps on a watched view or the tool bar keep editing; any other tap ends it.
    root->completion = endEditingOutside(root);
    ASSERT_TRUE(field->becomeFirstResponder());

    tap({150, 520}); // on the tool bar
    loop().drain();
    EXPECT_TRUE(field->isFirstResponder());
    tap({30, 30}); // on the field itself
    loop().drain();
    EXPECT_TRUE(field->isFirstResponder());

    tap({150, 450});
    // The end of editing is queued, not done during the touch.
    EXPECT_TRUE(field->isFirstResponder()) << "not in the middle of the touch";
    loop().drain();
    EXPECT_FALSE(field->isFirstResponder());

    // The completion holds the root weakly: a root gone before the turn is no fault.
    ASSERT_TRUE(field->becomeFirstResponder());
    auto completion = endEditingOutside(root);
    // The work is queued while the root still exists, then the root is removed and released before
    // the drain runs it.
    completion(false);
    root->removeFromSuperview();
    root.reset();
    loop().drain();
}

} // namespace
} // namespace qm
