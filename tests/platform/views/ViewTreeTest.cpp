/*
 * Exercises the view tree: subview order and the backing layer order, window membership as views
 * move, and one-time drawing and layout inside prepareFrame. It also covers animations that keep
 * model values apart from what is presented, masks and inherited tint, rendering only after a
 * change, and class names. A second block tests a view backed by a TextLayer, where a
 * cross-dissolve transition fades the text colour. The virtual clock lets loop().advance move
 * animations by exact times.
 */
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/platform/layers/PixelProbe.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class ViewTreeTest : public test::VirtualClockTest {};

class Recorder : public View {
public:
    using View::View;
    // Points at the test's vector; didMoveToWindow appends to it only when it is set.
    std::vector<std::string>* log = nullptr;
    bool didLoad = false;
    int draws = 0, layouts = 0;

protected:
    // Every pass gives each subview the left half of the bounds, so a 40 x 40 card yields {0, 0,
    // 20, 40}.
    void layoutSubviews() override
    {
        layouts++;
        for (auto& s : subviews())
            s->setFrame({0, 0, bounds().width() / 2, bounds().height()});
    }
    // The first draw adds exactly one subview and sets didLoad; later draws only count, so
    // redrawing never adds a second.
    void draw(const Rect&) override
    {
        draws++;
        if (didLoad)
            return;
        didLoad = true;
        addSubview(std::make_shared<View>());
    }
    void didMoveToWindow() override
    {
        if (log)
            log->push_back(window() ? "window" : "no window");
    }
};

TEST_F(ViewTreeTest, SubviewOrderFollowsInsertionsAndLayersFollowViews)
{
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(c);
    // b goes before c, giving a, b, c; bringing a to the front then moves it last: b, c, a.
    root->insertSubviewBelow(b, c.get());
    auto extra = std::make_shared<Layer>();
    root->layer().addSublayer(extra); // a layer the view's own code added
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(root->subviews(), (std::vector<ViewRef>{b, c, a}));
    auto& layers = root->layer().sublayers();
    // Four sublayers: the three subview layers plus the extra one; a's layer moves to the end with
    // its view.
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers.back().get(), &a->layer());
    // Index 0 puts a first among subviews, and its layer first among sublayers.
    root->insertSubview(a, 0);
    EXPECT_EQ(root->subviews().front(), a);
    EXPECT_EQ(layers.front().get(), &a->layer());
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(root->subviews(), (std::vector<ViewRef>{a, b}));
    root->addSubview(root); // refused: a view cannot contain itself
    a->addSubview(root);    // nor an ancestor
    EXPECT_EQ(root->superview(), nullptr);
}

TEST_F(ViewTreeTest, WindowFollowsTheTreeAndFirstDrawBuildsOnce)
{
    auto window = std::make_shared<Window>(Size{100, 100}, 1);
    std::vector<std::string> log;
    auto holder = std::make_shared<View>(Rect{0, 0, 50, 50});
    auto card = std::make_shared<Recorder>(Rect{0, 0, 40, 40});
    card->log = &log;
    holder->addSubview(card);
    window->addSubview(holder);
    EXPECT_EQ(card->window(), window.get());
    window->prepareFrame();
    EXPECT_EQ(card->draws, 1);
    ASSERT_EQ(card->subviews().size(), 1u);
    // The subview added during draw is laid out in the same prepareFrame, so it already has its
    // half-width frame.
    EXPECT_EQ(card->subviews()[0]->frame(), (Rect{0, 0, 20, 40})); // laid out in the same frame
    // Nothing changed since, so no redraw; setNeedsDisplay then causes exactly one, which adds no
    // subview because didLoad is set.
    window->prepareFrame();
    EXPECT_EQ(card->draws, 1);
    card->setNeedsDisplay();
    window->prepareFrame();
    EXPECT_EQ(card->draws, 2);
    EXPECT_EQ(card->subviews().size(), 1u);
    holder->removeFromSuperview();
    EXPECT_EQ(card->window(), nullptr);
    // Entering and leaving through holder calls didMoveToWindow once each way.
    EXPECT_EQ(log, (std::vector<std::string>{"window", "no window"}));

    // A view with no size is not drawn until it gets one.
    auto empty = std::make_shared<Recorder>();
    // A default-constructed Recorder has zero size.
    window->addSubview(empty);
    window->prepareFrame();
    EXPECT_EQ(empty->draws, 0);
    empty->setFrame({0, 0, 10, 10});
    window->prepareFrame();
    EXPECT_EQ(empty->draws, 1);
}

TEST_F(ViewTreeTest, ReadingPropertiesInsideAnAnimationGivesModelValues)
{
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    View::animate(1.0, 0, 1.0, 0, {}, [&] {
        v->setFrame({100, 0, 20, 20});
        v->setAlpha(0);
    });
    loop().advance(0.5);
    // Halfway through, frame and alpha already read the values set in the block.
    EXPECT_EQ(v->frame(), (Rect{100, 0, 20, 20}));
    EXPECT_EQ(v->alpha(), 0);
    auto shown = v->layer().presentation();
    // The presented position lies strictly between start and end, and opacity has not yet reached
    // 0.
    EXPECT_GT(shown.position.x, 5);
    EXPECT_LT(shown.position.x, 110);
    EXPECT_GT(shown.opacity, 0);
}

TEST_F(ViewTreeTest, ReplacedAnimationStartsFromWhatIsOnScreen)
{
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    std::vector<int> finished;
    AnimationOptions linear;
    linear.curve = AnimationOptions::Curve::Linear;
    View::animate(1.0, 0, linear, [&] { v->setCenter({105, 5}); }, [&](bool f) { finished.push_back(f); });
    loop().advance(0.5);
    double x = v->layer().presentation().position.x;
    // Linear from centre x 5 to 105 over 1 s: at 0.5 s, 5 + 0.5 × 100 = 55.
    EXPECT_NEAR(x, 55, 1e-9);
    // The new animation starts from the presented 55, not from the old model value.
    View::animate(1.0, 0, linear, [&] { v->setCenter({5, 5}); }, [&](bool f) { finished.push_back(f ? 10 : 20); });
    EXPECT_NEAR(v->layer().presentation().position.x, 55, 1e-9); // no jump
    loop().advance(0.5);
    // From 55 to 5 linearly over 1 s: at 0.5 s, 55 − 0.5 × 50 = 30.
    EXPECT_NEAR(v->layer().presentation().position.x, 30, 1e-9);
    loop().runUntilIdle();
    // The interrupted animation completes with false (pushed as 0); the replacement finishes
    // normally and maps to 10.
    EXPECT_EQ(finished, (std::vector<int>{0, 10}));
}

TEST_F(ViewTreeTest, MaskViewAndTintColour)
{
    auto window = std::make_shared<Window>(Size{20, 20}, 1);
    auto v = std::make_shared<View>(Rect{0, 0, 20, 20});
    v->setBackgroundColor(Color::rgb(1, 0, 0));
    auto mask = std::make_shared<View>(Rect{0, 0, 10, 20});
    mask->setBackgroundColor(Color::white());
    // The white mask covers only the left half, so v shows red at x 5 and not at x 15.
    v->setMaskView(mask);
    window->addSubview(v);
    cairo_surface_t* s = window->snapshot();
    EXPECT_GT(test::Canvas::pixel(s, 5, 10).r, 0.99);
    EXPECT_LT(test::Canvas::pixel(s, 15, 10).r, 0.01); // window black shows where the mask is clear
    cairo_surface_destroy(s);

    auto child = std::make_shared<View>();
    v->addSubview(child);
    // child has no tint of its own, so it reads v's; its own setting then overrides the inherited
    // one.
    v->setTintColor(Color::rgb(0, 1, 0));
    EXPECT_EQ(child->tintColor(), Color::rgb(0, 1, 0));
    child->setTintColor(Color::white());
    EXPECT_EQ(child->tintColor(), Color::white());
}

TEST_F(ViewTreeTest, WindowRendersOnlyWhenSomethingChanged)
{
    auto window = std::make_shared<Window>(Size{50, 50}, 1);
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    window->addSubview(v);
    window->prepareFrame();
    // prepareFrame leaves a render pending; snapshot renders and clears it.
    EXPECT_TRUE(window->needsRender());
    cairo_surface_t* s = window->snapshot();
    cairo_surface_destroy(s);
    EXPECT_FALSE(window->needsRender());
    // An alpha change marks the window as needing a render again.
    v->setAlpha(0.5);
    EXPECT_TRUE(window->needsRender());
    s = window->snapshot();
    cairo_surface_destroy(s);
    EXPECT_FALSE(window->needsRender());
    View::animate(0.5, [&] { v->setCenter({30, 30}); });
    s = window->snapshot();
    cairo_surface_destroy(s);
    EXPECT_TRUE(window->needsRender()); // still moving
    loop().runUntilIdle();
    // Even after the animation ends, its final position still needs one render; the next snapshot
    // clears it.
    EXPECT_TRUE(window->needsRender()); // the final position still has to be drawn once
    s = window->snapshot();
    cairo_surface_destroy(s);
    EXPECT_FALSE(window->needsRender());
}

TEST_F(ViewTreeTest, ClassNameIsTheDynamicTypeWithoutNamespace)
{
    auto r = std::make_shared<Recorder>();
    View& v = *r;
    // Called through a View&, className still reports the dynamic type.
    EXPECT_EQ(v.className(), "Recorder");
    EXPECT_EQ(Window().className(), "Window");
}

} // namespace
} // namespace qm

#include "platform/layers/TextLayer.h"

namespace qm {
namespace {

class LabelLike : public View {
public:
    // Builds the view over a TextLayer, which lets text() cast layer() back to it.
    LabelLike() : View(std::make_shared<TextLayer>()) {}
    TextLayer& text() { return static_cast<TextLayer&>(layer()); }
};

class TransitionTest : public test::VirtualClockTest {};

TEST_F(TransitionTest, CrossDissolveFadesTextColourThatAPlainAnimationWouldToo)
{
    auto label = std::make_shared<LabelLike>();
    label->text().setForegroundColor(Color::black());
    bool done = false;
    // The colour change in the block is applied to the model at once and animated in the
    // presentation.
    View::transition(*label, 0.25, {}, [&] { label->text().setForegroundColor(Color::white()); }, [&](bool f) { done = f; });
    EXPECT_EQ(label->text().foregroundColor(), Color::white()); // model at once
    loop().advance(0.125);
    auto mid = std::get<Color>(*label->layer().presentationValue("foregroundColor"));
    // At 0.125 s of 0.25 s, black to white linearly gives r = 0.5.
    EXPECT_NEAR(mid.r, 0.5, 1e-9); // linear fade
    loop().runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(std::get<Color>(*label->layer().presentationValue("foregroundColor")), Color::white());

    // Outside any animation the colour changes at once.
    label->text().setForegroundColor(Color::rgb(1, 0, 0));
    // Outside a transition or animation block, no animation is added.
    EXPECT_TRUE(label->layer().animationKeys().empty());
}

} // namespace
} // namespace qm
