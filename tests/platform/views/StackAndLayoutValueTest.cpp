/*
 * Tests StackView layout and LayoutValue animation under a virtual clock. The StackViewTest
 * fixture arranges three views in a 300 by 100 stack, and frames() forces any pending layout
 * before reading their frames. The tests cover distributions, cross-axis alignment, collapsing
 * hidden views, lookup and removal of arranged views, and fitting size. LayoutValueTest drives a
 * Pinned view whose layoutSubviews places a bar from a LayoutValue. It checks that assignment
 * outside an animation block applies at once, that assignment inside one interpolates frame by
 * frame, and that retargeting mid-flight works.
 */
#include "platform/views/LayoutValue.h"
#include "platform/views/StackView.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

using Axis = StackView::Axis;
using Dist = StackView::Distribution;
using Align = StackView::Alignment;

class StackViewTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<StackView> stack = std::make_shared<StackView>(Rect{0, 0, 300, 100});
    std::vector<std::shared_ptr<View>> views;
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        for (double w : {40.0, 60.0, 80.0}) {
            // Height is half the width, so the views are 40x20, 60x30 and 80x40.
            views.push_back(std::make_shared<View>(Rect{0, 0, w, w / 2}));
            stack->addArrangedSubview(views.back());
        }
    }
    std::vector<Rect> frames()
    {
        // Applies pending layout first, so the frames reflect the latest setter calls.
        stack->layoutIfNeeded();
        std::vector<Rect> out;
        for (auto& v : views)
            out.push_back(v->frame());
        return out;
    }
};

TEST_F(StackViewTest, DistributionsAlongTheAxis)
{
    struct Case {
        Dist dist;
        std::vector<Rect> frames;
    };
    stack->setSpacing(10);
    // FillEqually: two 10-point gaps leave 280 points, about 93.33 per view. EqualSpacing: 300 -
    // 180 = 120 spare, so each gap is 60 and x runs 0, 100, 220.
    for (const Case& c : {
             // The last view takes what is left (300 - 40 - 60 - 20).
             Case{Dist::Fill, {{0, 0, 40, 100}, {50, 0, 60, 100}, {120, 0, 180, 100}}},
             Case{Dist::FillEqually, {{0, 0, 280.0 / 3, 100}, {280.0 / 3 + 10, 0, 280.0 / 3, 100}, {2 * 280.0 / 3 + 20, 0, 280.0 / 3, 100}}},
             // Preferred widths, the spare 120 points shared between the two gaps.
             Case{Dist::EqualSpacing, {{0, 0, 40, 100}, {100, 0, 60, 100}, {220, 0, 80, 100}}},
         }) {
        stack->setDistribution(c.dist);
        auto f = frames();
        for (size_t i = 0; i < f.size(); ++i) {
            EXPECT_NEAR(f[i].x(), c.frames[i].x(), 1e-9) << int(c.dist) << " view " << i;
            EXPECT_NEAR(f[i].width(), c.frames[i].width(), 1e-9) << int(c.dist) << " view " << i;
            // Each distribution stretches the views to the stack's full 100-point height across
            // the axis.
            EXPECT_EQ(f[i].height(), 100);
        }
    }
}

TEST_F(StackViewTest, HiddenViewsCollapseAndAlignmentPlacesAcross)
{
    stack->setAxis(Axis::Vertical);
    stack->setFrame({0, 0, 100, 300});
    stack->setSpacing(5);
    stack->setAlignment(Align::Center);
    views[1]->setHidden(true);
    // Hiding a view alone is not enough here; the stack is told so the view is left out of layout.
    stack->arrangedSubviewVisibilityChanged();
    auto f = frames();
    // Centred in the 100-wide vertical stack, the 40-wide view sits at (100 - 40) / 2 = 30.
    EXPECT_EQ(f[0], (Rect{30, 0, 40, 20}));
    EXPECT_EQ(f[2].y(), 25); // right after the first: the hidden one takes no space or gap
    // Width is the widest visible view (80). Height is the visible heights plus one gap: 20 + 5 +
    // 40 = 65.
    EXPECT_EQ(stack->fittingSize(), (Size{80, 20 + 5 + 40}));
    stack->setAlignment(Align::Trailing);
    // Trailing puts the 40-wide view at 100 - 40 = 60.
    EXPECT_EQ(frames()[0].x(), 60);
    stack->setAlignment(Align::Leading);
    EXPECT_EQ(frames()[0].x(), 0);
}

TEST_F(StackViewTest, ArrangedViewsByIdentifierAndRemoval)
{
    views[2]->setRestorationIdentifier("toolBar");
    EXPECT_EQ(stack->arrangedSubview("toolBar"), views[2].get());
    EXPECT_EQ(stack->arrangedSubview("none"), nullptr);
    stack->removeArrangedSubview(views[0].get());
    EXPECT_EQ(stack->arrangedSubviews().size(), 2u);
    // Leaving the arranged list does not detach the view.
    EXPECT_EQ(views[0]->superview(), stack.get()); // stays a subview
    views[1]->removeFromSuperview();
    // Detaching a view also drops it from the arranged list, leaving only views[2].
    EXPECT_EQ(stack->arrangedSubviews().size(), 1u);
    // A measure replaces the frame as the preferred size.
    stack->measure = [](const View&) { return Size{25, 10}; };
    EXPECT_EQ(stack->fittingSize(), (Size{25, 10}));
}

// A view that places a child from a layout value, like a screen pinning a bar.
class Pinned : public View {
public:
    std::shared_ptr<View> bar = std::make_shared<View>(Rect{0, 0, 100, 40});
    LayoutValue bottom{this, "alignBottom", 0};
    // Counts layoutSubviews calls so the test can see that relayout happens during an animation.
    int layouts = 0;
    explicit Pinned(const Rect& r) : View(r) { addSubview(bar); }
    void layoutSubviews() override
    {
        layouts++;
        // Bar top is height minus bar height minus bottom: 400 - 40 - 0 = 360, then 260 when
        // bottom is 100.
        bar->setFrame({0, bounds().height() - 40 - bottom.value(), 100, 40});
    }
};

class LayoutValueTest : public test::VirtualClockTest {};

TEST_F(LayoutValueTest, AnimatesInsideAnAnimationBlockAndLaysOutEachFrame)
{
    HeadlessWindowHost host({100, 400}, 1);
    auto v = std::make_shared<Pinned>(Rect{0, 0, 100, 400});
    host.window().addSubview(v);
    // Runs pending work so the first layout has happened before the frame is read.
    loop().drain();
    EXPECT_EQ(v->bar->frame().y(), 360);

    v->bottom = 100; // outside a block: at once
    EXPECT_EQ(v->bottom.value(), 100);
    loop().drain();
    EXPECT_EQ(v->bar->frame().y(), 260);

    bool finished = false;
    View::animate(0.5, 0, AnimationOptions{AnimationOptions::Curve::Linear}, [&] { v->bottom = 300; },
                  [&](bool f) { finished = f; });
    // Inside the block only the target changes; value() still shows 100 until time advances.
    EXPECT_EQ(v->bottom.target(), 300);
    EXPECT_EQ(v->bottom.value(), 100);
    EXPECT_TRUE(v->bottom.isAnimating());
    int before = v->layouts;
    loop().advance(0.25);
    // Halfway through a linear 0.5 s animation: 100 + (300 - 100) * 0.5 = 200.
    EXPECT_NEAR(v->bottom.value(), 200, 1e-6);
    // The frame comes from the last laid-out value: 400 - 40 - 200 = 160, with a tolerance for one
    // frame of lag.
    EXPECT_NEAR(v->bar->frame().y(), 160, 4); // laid out on the last frame
    EXPECT_GT(v->layouts, before + 5);
    loop().advance(0.5);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(v->bottom.isAnimating());
    // Bottom at 300 places the bar at 400 - 40 - 300 = 60.
    EXPECT_EQ(v->bar->frame().y(), 60);

    // Retargeting mid-flight starts from what is shown and reports the first as unfinished.
    bool first = true;
    View::animate(1, 0, AnimationOptions{AnimationOptions::Curve::Linear}, [&] { v->bottom = 0; },
                  [&](bool f) { first = f; });
    // Halfway from 300 toward 0, the shown value is 150.
    loop().advance(0.5);
    View::animate(1, 0, AnimationOptions{AnimationOptions::Curve::Linear}, [&] { v->bottom = 50; });
    EXPECT_FALSE(first);
    // The new animation begins at the shown 150, not at the old target 0 or the starting 300.
    EXPECT_NEAR(v->bottom.value(), 150, 1e-6);
    loop().advance(2);
    // Two seconds exceeds the one-second duration, so the value rests at the new target.
    EXPECT_EQ(v->bottom.value(), 50);
}

} // namespace
} // namespace qm
