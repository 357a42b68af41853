/*
 * Tests hit testing and coordinate conversion in a view tree under a 400-point window. It covers
 * which view a point reaches when views are hidden, nearly transparent, disabled, animating or out
 * of bounds, and how overriding pointInside widens or narrows a view's touch area. It also checks
 * how points map through transforms and bounds origins, and how the responder chain passes from a
 * controller's view to the controller and then the window. The add helper makes a plain view with
 * a frame under a parent and returns it.
 */
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

class HitTestTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{400, 400}, 1);
    ViewRef add(View& parent, Rect frame)
    {
        auto v = std::make_shared<View>(frame);
        parent.addSubview(v);
        return v;
    }
};

// Claims a margin of 10 points around itself, like an enlarged button.
class BiggerView : public View {
public:
    using View::View;
    // Grows the bounds by 10 points on every side before checking containment.
    bool pointInside(Point p, const Event*) override { return bounds().insetBy(-10, -10).contains(p); }
};

// Lets touches through except where a visible child is.
class PassThrough : public View {
public:
    using View::View;
    // The overlay claims a point only if a subview with alpha above 0.01 claims it, after the
    // point is converted into that subview's coordinates; anywhere else, hit testing moves on to
    // the views below.
    bool pointInside(Point p, const Event* e) override
    {
        for (auto& s : subviews())
            if (s->alpha() > 0.01 && s->pointInside(s->convertFrom(p, this), e))
                return true;
        return false;
    }
};

TEST_F(HitTestTest, DefaultRulesSkipHiddenTransparentAndDisabledViews)
{
    auto back = add(*window, {0, 0, 400, 400});
    auto front = add(*window, {100, 100, 100, 100});
    auto child = add(*front, {10, 10, 20, 20});
    EXPECT_EQ(window->hitTest({115, 115}, nullptr), child);
    EXPECT_EQ(window->hitTest({150, 150}, nullptr), front);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), back);

    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); }},
        {"alpha 0.01", [&] { front->setAlpha(0.01); }, [&] { front->setAlpha(1); }},
        {"interaction off", [&] { front->setUserInteractionEnabled(false); }, [&] { front->setUserInteractionEnabled(true); }},
    };
    // Each change to the front view must send the hit to the view behind it; undoing the change
    // restores front for the next case.
    for (auto& c : cases) {
        c.apply();
        EXPECT_EQ(window->hitTest({115, 115}, nullptr), back) << c.what;
        c.undo();
    }
    front->setAlpha(0.02); // just above the limit still takes touches
    EXPECT_EQ(window->hitTest({115, 115}, nullptr), child);
    // A child outside its parent's bounds is not reached through the parent.
    auto overhang = add(*front, {90, 90, 40, 40});
    // The overhang spans window points 190 to 230, but 215 lies outside front's span of 100 to
    // 200, so front is never entered and the search falls through to back.
    EXPECT_EQ(window->hitTest({215, 215}, nullptr), back);
    // At 195 the point is inside both front and the overhang, so the overhang takes it.
    EXPECT_EQ(window->hitTest({195, 195}, nullptr), overhang);
}

TEST_F(HitTestTest, OverriddenPointInsideAnswersOutsideTheBounds)
{
    auto button = std::make_shared<BiggerView>(Rect{100, 100, 20, 20});
    window->addSubview(button);
    EXPECT_EQ(window->hitTest({91, 125}, nullptr), button); // (−9, 25) in the button
    EXPECT_EQ(window->hitTest({89, 105}, nullptr), window); // (−11, 5)
}

TEST_F(HitTestTest, PassThroughViewsLetTouchesReachViewsBelow)
{
    auto below = add(*window, {0, 0, 400, 400});
    auto overlay = std::make_shared<PassThrough>(Rect{0, 0, 400, 400});
    window->addSubview(overlay);
    auto knob = add(*overlay, {10, 10, 30, 30});
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), knob);
    // Away from the knob the overlay declines, so the full-size view below takes the touch.
    EXPECT_EQ(window->hitTest({200, 200}, nullptr), below);
    knob->setAlpha(0);
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), below);
}

TEST_F(HitTestTest, PointsAreConvertedThroughTransformsAndBoundsOrigins)
{
    auto rotated = add(*window, {100, 100, 100, 50}); // centre (150, 125)
    // The quarter turn rotates the 100×50 box about its centre into a 50×100 one spanning x 125 to
    // 175 and y 75 to 175.
    rotated->setTransform(AffineTransform::rotation(M_PI / 2));
    auto inner = add(*rotated, {0, 0, 10, 10});
    // The inner view's top-left corner now sits at the right edge, top of the turned box.
    Point corner = inner->convert(Point{0, 0}, nullptr);
    // Local (0,0) lies 50 left of and 25 above the centre; the quarter turn moves that offset to
    // 25 right and 50 up, giving (175, 75).
    EXPECT_NEAR(corner.x, 175, 1e-9);
    EXPECT_NEAR(corner.y, 75, 1e-9);
    // Point (170, 80) maps back to (5, 5) in the rotated box, which falls within the inner view.
    EXPECT_EQ(window->hitTest({170, 80}, nullptr), inner);
    EXPECT_EQ(window->hitTest({120, 125}, nullptr), window); // outside the turned box

    auto scrolled = add(*window, {0, 300, 100, 100});
    // A bounds origin of y 40 draws the subviews 40 points higher, so the row at y 50 appears at
    // window y 300 + 50 - 40 = 310.
    scrolled->setBounds({0, 40, 100, 100}); // content moved up by 40
    auto row = add(*scrolled, {0, 50, 100, 10});
    EXPECT_EQ(window->hitTest({50, 315}, nullptr), row);
    Rect inWindow = row->convert(row->bounds(), nullptr);
    EXPECT_EQ(inWindow, (Rect{0, 310, 100, 10}));
    // Converting into a view and back must return the starting point, and converting directly or
    // through the window must agree.
    Point back = rotated->convertFrom(inner->convert(Point{3, 4}, rotated.get()), rotated.get());
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 4, 1e-9);
    Point p = inner->convert(Point{5, 5}, row.get());
    Point q = row->convertFrom(inner->convert(Point{5, 5}, nullptr), nullptr);
    EXPECT_NEAR(p.x, q.x, 1e-9);
    EXPECT_NEAR(p.y, q.y, 1e-9);
}

TEST_F(HitTestTest, AnimationsBlockTouchesUnlessTheyAllowInteraction)
{
    auto v = add(*window, {0, 0, 100, 100});
    View::animate(1.0, [&] { v->setAlpha(0.5); });
    // While an animation without allowUserInteraction runs, the animating view takes no touches,
    // even though alpha 0.5 is above the limit.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), window);
    loop().runUntilIdle();
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), v);
    AnimationOptions allow;
    allow.allowUserInteraction = true;
    View::animate(1.0, 0, allow, [&] { v->setAlpha(1); });
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), v);
}

TEST_F(HitTestTest, ResponderChainGoesThroughTheOwningController)
{
    auto controller = std::make_shared<ViewController>();
    window->setRootViewController(controller);
    auto card = add(*controller->view(), {0, 0, 50, 50});
    auto button = add(*card, {0, 0, 10, 10});
    // A view's next responder is its superview, except for a controller's root view, whose next
    // responder is the controller; the controller's next responder is the window.
    EXPECT_EQ(button->nextResponder(), card.get());
    EXPECT_EQ(controller->view()->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    EXPECT_EQ(owningViewController(button.get()), controller.get());
    EXPECT_EQ(owningViewController(controller->view().get()), controller.get());
    auto loose = std::make_shared<View>();
    // A view with no controller above it, and the window itself, have no owning controller.
    EXPECT_EQ(owningViewController(loose.get()), nullptr);
    EXPECT_EQ(owningViewController(window.get()), nullptr);
}

} // namespace
} // namespace qm
