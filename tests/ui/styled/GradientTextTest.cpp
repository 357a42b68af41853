/*
 * Tests TextGradient and TextViewGradient. Both draw a gradient layer masked by a copy of their
 * own text, `crop`, built at first drawing and updated from the text only by refreshGradient. The
 * first test scans a rendered shot to show that only glyph pixels are painted, red on the left
 * turning green on the right. Later tests check the size and text of the crop and gradient after
 * layout and refresh, and how colour and point setters reach each gradient layer, including
 * BoxGradient's percent points.
 */
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/BoxGradient.h"
#include "ui/styled/TextGradient.h"
#include "ui/styled/TextViewGradient.h"

namespace qm {
namespace {

const Color kRed = Color::rgb(1, 0, 0), kGreen = Color::rgb(0, 1, 0), kBlue = Color::rgb(0, 0, 1);

class GradientTextTest : public test::StyledTest {};

// What is lit inside `area` of a shot over the black window.
struct Lit {
    int count = 0, dark = 0;
    int left = 1 << 30, right = -1;
    Rgba8 leftmost, rightmost;
    int maxBlue = 0;
};

// A pixel counts as lit when red plus green reaches 200, otherwise as dark. The bounds are
// truncated to whole pixels and the far edges are excluded.
Lit scan(const Picture& shot, Rect area)
{
    Lit lit;
    for (int y = int(area.y()); y < int(area.y() + area.height()); ++y)
        for (int x = int(area.x()); x < int(area.x() + area.width()); ++x) {
            Rgba8 p = shot.pixel(x, y);
            if (p.r + p.g < 200) {
                lit.dark++;
                continue;
            }
            lit.count++;
            lit.maxBlue = std::max(lit.maxBlue, int(p.b));
            if (x < lit.left)
                lit.left = x, lit.leftmost = p;
            if (x > lit.right)
                lit.right = x, lit.rightmost = p;
        }
    return lit;
}

TEST_F(GradientTextTest, UnsetColoursDrawTheGlyphsFromRedToGreenAndNothingElse)
{
    auto label = std::make_shared<TextGradient>(Rect{10, 10, 300, 90});
    label->setText("MMMMMMMM");
    label->setFont(Font::system(60, Font::Weight::Bold));
    // The blue text colour only gives the mask its glyph shapes. A blue channel under 8 everywhere
    // shows the gradient replaces it.
    label->setTextColor(kBlue); // hidden under the gradient: only its glyph shapes count
    window().addSubview(label);
    Lit lit = scan(shot(), label->frame());

    ASSERT_GT(lit.count, 500);
    // Lit and dark pixels both above 500 show that the glyphs are painted and the gaps between
    // them are not.
    EXPECT_GT(lit.dark, 500) << "the space between glyphs stays unpainted";
    EXPECT_LT(lit.maxBlue, 8) << "the label's own text colour never shows";
    // The leftmost lit pixel is mostly red and the rightmost is greener than red, so the gradient
    // runs from red to green.
    EXPECT_GT(lit.leftmost.r, 180);
    EXPECT_LT(lit.leftmost.g, 80);
    EXPECT_GT(lit.rightmost.g, lit.rightmost.r);
    // Nothing outside the label is touched.
    EXPECT_EQ(scan(shot(), {0, 120, 320, 100}).count, 0);
}

TEST_F(GradientTextTest, FirstDrawingBuildsTheMaskOnceAndRefreshCopiesTheTextAgain)
{
    auto label = std::make_shared<TextGradient>(Rect{0, 0, 120, 40});
    label->setText("one");
    label->setNumberOfLines(2);
    label->setTextAlignment(TextAlignment::Center);
    window().addSubview(label);
    // didLoad turns true only at the first drawing. That drawing also copies the text, line count
    // and alignment into the crop.
    EXPECT_FALSE(label->didLoad());
    frame();
    ASSERT_TRUE(label->didLoad());
    EXPECT_EQ(label->maskView().get(), &label->crop());
    EXPECT_EQ(label->gradient().superlayer(), &label->layer());
    EXPECT_EQ(label->crop().text(), "one");
    EXPECT_EQ(label->crop().numberOfLines(), 2);
    EXPECT_EQ(label->crop().textAlignment(), TextAlignment::Center);
    // Without a refresh the gradient keeps the bounds it had at first drawing.
    EXPECT_EQ(label->gradient().frame(), (Rect{0, 0, 120, 40})) << "drawn, never refreshed: the bounds";

    // The mask follows the label's edges at every layout.
    label->setFrame({0, 0, 150, 50});
    frame();
    EXPECT_EQ(label->crop().frame(), (Rect{0, 0, 150, 50}));

    // A new text shows only after a refresh.
    label->setText("two");
    EXPECT_EQ(label->crop().text(), "one");
    label->refreshGradient();
    EXPECT_EQ(label->crop().text(), "two");
    EXPECT_EQ(label->gradient().frame(), (Rect{0, 0, 300, 100}));

    // A second drawing adds nothing twice.
    size_t sublayers = label->layer().sublayers().size();
    label->setNeedsDisplay();
    frame();
    EXPECT_EQ(label->layer().sublayers().size(), sublayers);
}

TEST_F(GradientTextTest, TextViewGradientRunsFiveHeightsDownAndKeepsTheMaskInColour)
{
    auto view = std::make_shared<TextViewGradient>(Rect{0, 0, 200, 30});
    view->setText("a prompt");
    window().addSubview(view);
    frame();
    ASSERT_TRUE(view->didLoad());
    EXPECT_EQ(view->maskView().get(), &view->crop());
    // The gradient is as wide as the view and five times its height: 30 gives 150, and later 40
    // gives 200. The crop stays the size of the view.
    EXPECT_EQ(view->gradient().frame(), (Rect{0, 0, 200, 150}));
    EXPECT_EQ(view->crop().frame(), (Rect{0, 0, 200, 30}));
    EXPECT_EQ(view->crop().backgroundColor(), Color::clear());
    EXPECT_EQ(view->crop().text(), "a prompt");

    Color gray = Color::rgb(0.3, 0.3, 0.32);
    // The text colour is passed on to the crop, so the masked text keeps the colour it was given.
    view->setTextColor(gray);
    EXPECT_EQ(view->textColor(), gray);
    EXPECT_EQ(view->crop().textColor(), gray);

    view->setFrame({0, 0, 240, 40});
    view->setText("longer prompt");
    view->refreshGradient();
    EXPECT_EQ(view->gradient().frame(), (Rect{0, 0, 240, 200}));
    EXPECT_EQ(view->crop().frame(), (Rect{0, 0, 240, 40}));
    EXPECT_EQ(view->crop().text(), "longer prompt");
}

// Colour and point setters reach the layer at once, drawn or not; box points are percent.
TEST_F(GradientTextTest, SettersReachTheLayerAtOnce)
{
    struct Target {
        const char* name;
        std::shared_ptr<View> view;
        std::function<GradientLayer&()> layer;
        std::function<void(Color, Color, Point, Point)> set;
        Point start, end;             // what is set
        Point layerStart, layerEnd;   // what the layer then holds
        Point defaultStart, defaultEnd; // the layer after first drawing with nothing set
    };
    auto text = std::make_shared<TextGradient>(Rect{0, 0, 100, 30});
    auto textView = std::make_shared<TextViewGradient>(Rect{0, 0, 100, 30});
    auto box = std::make_shared<BoxGradient>(Rect{0, 0, 100, 30});
    std::vector<Target> targets = {
        {"TextGradient", text, [&]() -> GradientLayer& { return text->gradient(); },
         [&](Color a, Color b, Point s, Point e) { text->setFirstColor(a), text->setSecondColor(b), text->setStartPoint(s), text->setEndPoint(e); },
         {0.5, 0}, {0.5, 1}, {0.5, 0}, {0.5, 1}, {0, 0.25}, {1, 0.5}},
        {"TextViewGradient", textView, [&]() -> GradientLayer& { return textView->gradient(); },
         [&](Color a, Color b, Point s, Point e) { textView->setFirstColor(a), textView->setSecondColor(b), textView->setStartPoint(s), textView->setEndPoint(e); },
         {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0.25}, {1, 0.5}},
        {"BoxGradient", box, [&]() -> GradientLayer& { return box->gradient(); },
         [&](Color a, Color b, Point s, Point e) { box->setFirstColor(a), box->setSecondColor(b), box->setStartPoint(s), box->setEndPoint(e); },
         {50, 0}, {100, 100}, {0.5, 0}, {1, 1}, {0, 0.25}, {1, 0.5}},
    };
    for (auto& t : targets) {
        SCOPED_TRACE(t.name);
        // Drawn with nothing set: red to green between the default points.
        window().addSubview(t.view);
        frame();
        EXPECT_EQ(t.layer().colors(), (std::vector<Color>{kRed, kGreen}));
        EXPECT_EQ(t.layer().locations(), (std::vector<double>{0, 1}));
        // With nothing set, the first drawing gives red to green at locations 0 and 1, from (0,
        // 0.25) to (1, 0.5).
        EXPECT_EQ(t.layer().startPoint(), t.defaultStart);
        EXPECT_EQ(t.layer().endPoint(), t.defaultEnd);
        t.set(kBlue, kRed, t.start, t.end);
        EXPECT_EQ(t.layer().colors(), (std::vector<Color>{kBlue, kRed}));
        EXPECT_EQ(t.layer().startPoint(), t.layerStart);
        EXPECT_EQ(t.layer().endPoint(), t.layerEnd);
        t.view->removeFromSuperview();
    }
    // Before drawing, one colour replaces only its own stop.
    auto early = std::make_shared<BoxGradient>(Rect{0, 0, 100, 30});
    early->setSecondColor(kBlue);
    EXPECT_EQ(early->gradientColors(), (std::vector<Color>{kRed, kBlue}));
    EXPECT_EQ(early->gradient().colors(), (std::vector<Color>{kRed, kBlue}));
    EXPECT_EQ(early->firstColor(), Color::white());
}

} // namespace
} // namespace qm
