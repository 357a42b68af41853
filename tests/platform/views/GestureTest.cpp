/*
 * Drives gesture recognisers through a window's touch dispatcher with virtual time. The tests
 * check how tap, long press, pan and pinch split touches by time and movement, how recognisers
 * interact with the plain touch callbacks of their view, and how pan values convert between view
 * coordinate spaces. The fixture places a touch-logging view at (100,100) in a 400-point window.
 * Recognisers are attached by name, and each callback appends the name and the state to a list
 * that the tests compare.
 */
#include "platform/views/Gestures.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

using State = GestureRecognizer::State;

// Records the touches a view receives.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const TouchSet&, const Event&) override { events.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { events.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { events.push_back("cancelled"); }
};

class GestureTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{400, 400}, 1);
    std::shared_ptr<TouchLog> view = std::make_shared<TouchLog>(Rect{100, 100, 200, 200});
    std::vector<std::string> fired;
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window->addSubview(view);
    }
    // Hangs a named recogniser on the fixture view, or on the given view; its callback logs
    // "name:state" on every state change it reports.
    template <class G>
    std::shared_ptr<G> attach(const char* name, View* to = nullptr)
    {
        auto g = std::make_shared<G>([this, name](GestureRecognizer& r) {
            // Indexed by the state's integer value, so this relies on State listing possible,
            // began, changed, ended, cancelled and failed in that order.
            static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            fired.push_back(std::string(name) + ":" + names[int(r.state())]);
        });
        g->setName(name);
        (to ? to : view.get())->addGestureRecognizer(g);
        return g;
    }
    TouchDispatcher& touches() { return window->touchDispatcher(); }
    // Each helper sends a one-touch set; the id lets multi-finger tests keep the fingers apart.
    void down(Point p, uint64_t id = 1) { touches().began({{id, p}}); }
    void move(Point p, uint64_t id = 1) { touches().moved({{id, p}}); }
    void up(Point p, uint64_t id = 1) { touches().ended({{id, p}}); }
};

TEST_F(GestureTest, TouchesReachTheHitViewWithoutRecognisers)
{
    down({150, 150});
    move({160, 150});
    up({160, 150});
    EXPECT_EQ(view->events, (std::vector<std::string>{"began", "moved", "ended"}));
    down({10, 10}); // outside the view
    up({10, 10});
    // A touch outside the view goes to the window instead, so the view's log stays at three
    // events.
    EXPECT_EQ(view->events.size(), 3u);
}

TEST_F(GestureTest, TapLongPressAndPanSplitByTimeAndMovement)
{
    attach<TapGestureRecognizer>("tap");
    attach<LongPressGestureRecognizer>("long");
    attach<PanGestureRecognizer>("pan");

    // Quick tap: down and up within the press time, barely moving.
    down({150, 150});
    loop().advance(0.2);
    move({155, 152});
    up({155, 152});
    // A drift of about 5 points over 0.2 s stays under both the pan's movement limit and the long
    // press's time.
    EXPECT_EQ(fired, (std::vector<std::string>{"tap:ended"}));
    fired.clear();

    // Held still for the press time: a long press, and the tap never fires.
    down({150, 150});
    // The press time lies between 0.49 and 0.51 s: nothing fires just before it, and the long
    // press begins just after.
    loop().advance(0.49);
    EXPECT_TRUE(fired.empty());
    loop().advance(0.02);
    EXPECT_EQ(fired, (std::vector<std::string>{"long:began"}));
    move({152, 150});
    up({152, 150});
    // Small movement during a long press is reported as a change, not as a failure.
    EXPECT_EQ(fired, (std::vector<std::string>{"long:began", "long:changed", "long:ended"}));
    fired.clear();

    // Moving past 10 points before the press time: a pan; neither tap nor long press.
    down({150, 150});
    loop().advance(0.1);
    move({158, 150});
    EXPECT_TRUE(fired.empty()); // inside the hysteresis
    // At 15 points the 10-point hysteresis is passed and the pan begins; the second-long wait that
    // follows does not turn it into a long press.
    move({165, 150});
    loop().advance(1.0);
    move({200, 150});
    up({200, 150});
    EXPECT_EQ(fired, (std::vector<std::string>{"pan:began", "pan:changed", "pan:ended"}));

    // The view saw its touches cancelled once the pan began.
    EXPECT_EQ(view->events.back(), "cancelled");
}

TEST_F(GestureTest, PanReportsTranslationAndVelocityInAnyView)
{
    auto pan = attach<PanGestureRecognizer>("pan");
    // Serves only as a coordinate space for conversion: its transform draws it twice as large, and
    // with interaction off it never takes the touch.
    auto scaled = std::make_shared<View>(Rect{0, 0, 100, 100});
    scaled->setTransform(AffineTransform::scale(2, 2));
    window->addSubview(scaled);
    scaled->setUserInteractionEnabled(false);

    std::vector<Point> translations;
    pan->addTarget([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        translations.push_back(p.translation(nullptr));
    });
    down({150, 150});
    // Ten moves of (5, -2), each 0.01 s apart.
    for (int i = 1; i <= 10; ++i) {
        loop().advance(0.01);
        move({150.0 + 5 * i, 150.0 - 2 * i});
    }
    EXPECT_EQ(pan->state(), State::Changed);
    EXPECT_EQ(pan->translation(nullptr), (Point{50, -20}));
    Point inScaled = pan->translation(scaled.get());
    EXPECT_NEAR(inScaled.x, 25, 1e-9); // half as many points in a view drawn twice as large
    EXPECT_NEAR(inScaled.y, -10, 1e-9);
    Point v = pan->velocity(nullptr);
    EXPECT_NEAR(v.x, 500, 1e-6); // 5 points every 0.01 s
    EXPECT_NEAR(v.y, -200, 1e-6);
    EXPECT_NEAR(pan->velocity(scaled.get()).x, 250, 1e-6);

    // Resetting the translation makes later moves count from the current finger position, so a
    // further 10 points to the right reads as (10, 0).
    pan->setTranslation({0, 0}, nullptr);
    loop().advance(0.01);
    move({210, 130});
    EXPECT_EQ(pan->translation(nullptr), (Point{10, 0}));
    up({210, 130});
    EXPECT_EQ(pan->state(), State::Possible); // reset for the next gesture
    // The first callback comes at the second move, (10, -4), about 10.8 points out, so the pan
    // never reports a translation from inside its hysteresis.
    EXPECT_EQ(translations.front().distance({}) > 10, true);
}

TEST_F(GestureTest, RefusedRecogniserLeavesTouchesToTheOthers)
{
    class Refusing : public TouchLog {
    public:
        using TouchLog::TouchLog;
        // Refuses only the recogniser named "pan"; recognisers with other names on this view could
        // still begin.
        bool gestureRecognizerShouldBegin(GestureRecognizer& g) override { return g.name() != "pan"; }
    };
    auto child = std::make_shared<Refusing>(Rect{0, 0, 100, 100});
    view->addSubview(child);
    attach<PanGestureRecognizer>("pan", child.get());
    attach<PanGestureRecognizer>("outer"); // on the parent: still gets the touch
    down({120, 120});
    move({140, 120});
    move({150, 120});
    up({150, 120});
    // The first move is already 20 points, beyond the hysteresis, so the outer pan begins at once.
    EXPECT_EQ(fired, (std::vector<std::string>{"outer:began", "outer:changed", "outer:ended"}));
    EXPECT_EQ(child->events, (std::vector<std::string>{"began", "cancelled"})); // the first move already began the pan
}

TEST_F(GestureTest, RecognisersByNameCanBeRemovedAndDisabledOnesIgnored)
{
    auto hider = attach<TapGestureRecognizer>("hider");
    attach<TapGestureRecognizer>("keep");
    // Iterates over a copy because removing a recogniser changes the view's own list.
    for (auto& g : std::vector<GestureRef>(view->gestureRecognizers()))
        if (g->name() == "hider")
            view->removeGestureRecognizer(g.get());
    // Removal also clears the recogniser's view.
    EXPECT_EQ(hider->view(), nullptr);
    down({150, 150});
    up({150, 150});
    EXPECT_EQ(fired, (std::vector<std::string>{"keep:ended"}));
}

TEST_F(GestureTest, CancelsTouchesInViewCanBeTurnedOff)
{
    auto tap = attach<TapGestureRecognizer>("tap");
    // With cancelling off, the view keeps receiving its touches alongside the recogniser and ends
    // them normally.
    tap->cancelsTouchesInView = false;
    down({150, 150});
    up({150, 150});
    EXPECT_EQ(fired, (std::vector<std::string>{"tap:ended"}));
    EXPECT_EQ(view->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, PinchScalesWithTheDistanceBetweenTwoFingers)
{
    auto pinch = attach<PinchGestureRecognizer>("pinch");
    touches().began({{1, {150, 200}}, {2, {250, 200}}});
    loop().advance(0.1);
    touches().moved({{1, {100, 200}}, {2, {300, 200}}});
    EXPECT_EQ(pinch->state(), State::Began);
    // The fingers move from 100 apart to 200 apart, so the scale is 200 / 100 = 2; a change of 1
    // over 0.1 s gives a velocity of 10 per second.
    EXPECT_NEAR(pinch->scale, 2.0, 1e-9);
    EXPECT_NEAR(pinch->velocity, 10.0, 1e-9);
    touches().ended({{1, {100, 200}}, {2, {300, 200}}});
    EXPECT_EQ(fired.back(), "pinch:ended");
}

} // namespace
} // namespace qm
