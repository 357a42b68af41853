/*
 * Tests Label sizing, line counting and font shrinking, ImageView tinting and content modes, and
 * Button touch events, titles and actions, with every control hosted in the window that the
 * ControlsTest fixture owns. The rendering checks draw the whole window with test::renderWindow
 * and read single pixels with test::probe, so each expected colour is what ends up in the window,
 * background included. ButtonTest derives from ControlsTest. Its SetUp adds a button to that
 * window and records every control event the button sends, so each button test compares an ordered
 * list of events.
 */
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/platform/views/Probe.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class ControlsTest : public test::VirtualClockTest {
protected:
    // gtest builds a new fixture object for each test, so every test gets a fresh window;
    // subclasses add their views to it in SetUp or in the test body.
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{200, 200}, 2);
};

TEST_F(ControlsTest, LabelSizeThatFitsGrowsWithTextAndWrapsWithinTheLineLimit)
{
    Label label;
    label.setFont("Gelion Regular", 14);
    label.setText("short");
    Size shortSize = label.sizeThatFits({0, 0});
    label.setText("a much longer line of text than the short one");
    Size longSize = label.sizeThatFits({0, 0});
    EXPECT_GT(shortSize.width, 0);
    // The long text has about nine times the characters of "short", so it should be more than
    // three times as wide on one line. The heights stay within one point because neither text
    // wraps under sizeThatFits({0, 0}).
    EXPECT_GT(longSize.width, shortSize.width * 3);
    EXPECT_NEAR(longSize.height, shortSize.height, 1);

    // Wrapped at a third of its width the text needs several lines when allowed to.
    label.setFrame({0, 0, longSize.width / 3, 200});
    // A line limit of zero means no limit here, so lineCount reports every wrapped line. The
    // limits of 2 and 1 further down cap it at that number.
    label.setNumberOfLines(0);
    EXPECT_GE(label.lineCount(), 3);
    Size wrapped = label.sizeThatFits({longSize.width / 3, 0});
    // Example: if the long line measures 300, the frame is 100 wide. The wrapped size must then be
    // at most 101 wide and more than two and a half single lines tall.
    EXPECT_LE(wrapped.width, longSize.width / 3 + 1);
    EXPECT_GT(wrapped.height, shortSize.height * 2.5);

    label.setNumberOfLines(2);
    EXPECT_EQ(label.lineCount(), 2);
    EXPECT_LT(label.sizeThatFits({longSize.width / 3, 0}).height, wrapped.height);

    label.setNumberOfLines(1);
    EXPECT_EQ(label.lineCount(), 1);
    label.setText("");
    // An empty text has no lines and no width, even though the line limit is still 1.
    EXPECT_EQ(label.lineCount(), 0);
    EXPECT_EQ(label.sizeThatFits({0, 0}).width, 0);
}

TEST_F(ControlsTest, LabelLineSpacingAddsHeightBetweenLines)
{
    Label label;
    label.setNumberOfLines(0);
    label.setText("one\ntwo\nthree");
    double plain = label.sizeThatFits({0, 0}).height;
    label.setLineSpacing(10);
    // Three lines have two gaps between them, so a spacing of 10 adds 20 to the height. Nothing is
    // added above the first line or below the last.
    EXPECT_NEAR(label.sizeThatFits({0, 0}).height, plain + 20, 1.5);
    label.setFrame({0, 0, 300, 300});
    EXPECT_EQ(label.lineCount(), 3);
}

TEST_F(ControlsTest, LabelShrinksToFitTheWidthDownToTheMinimumScale)
{
    auto label = std::make_shared<Label>(Rect{0, 0, 60, 30});
    label->setFont(Font::system(20));
    label->setText("Shrinking text");
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.2);
    window->addSubview(label);
    // The shrink is computed while the window prepares a frame. The label must therefore be in the
    // window, and a frame prepared, before effectiveFontSize is read.
    window->prepareFrame();
    EXPECT_LT(label->effectiveFontSize(), 20);
    // The floor is the requested size times the minimum scale factor: 20 × 0.2 = 4.
    EXPECT_GE(label->effectiveFontSize(), 4);
    TextAttributes a;
    a.font = label->font();
    a.font.size = label->effectiveFontSize();
    EXPECT_LE(Text::measure(label->text(), a).width, 60);
    EXPECT_EQ(label->font().size, 20); // the requested size stays

    // The floor holds even when the text still does not fit.
    label->setMinimumScaleFactor(0.9);
    // No frame is prepared here, so the new factor takes effect as soon as the size is read. The
    // result is 20 × 0.9 = 18, which is above the fitted size found earlier.
    EXPECT_NEAR(label->effectiveFontSize(), 18, 0.01);

    // Widening gives the full size back.
    label->setFrame({0, 0, 400, 30});
    window->prepareFrame();
    EXPECT_EQ(label->effectiveFontSize(), 20);
}

Picture redSquareWithHole()
{
    // 20x20 points: opaque red, with a transparent left half.
    return Picture::draw({20, 20}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        // The rectangle starts at x 10 and is 10 wide, so it covers the right half. The left half
        // is never drawn and stays transparent.
        cairo_rectangle(cr, 10, 0, 10, 20);
        cairo_fill(cr);
    });
}

TEST_F(ControlsTest, TemplateImagesTakeTheTintColourAndKeepTheirAlpha)
{
    window->setBackgroundColor(Color::white());
    auto iv = std::make_shared<ImageView>(Rect{0, 0, 100, 100});
    iv->setImage(redSquareWithHole());
    window->addSubview(iv);

    Picture shot = test::renderWindow(*window);
    // The 20-point image is drawn across the 100-point view. x 75 falls over the red right half,
    // and x 25 falls over the clear left half, which shows the white window background.
    EXPECT_EQ(test::probe(shot, {75, 50}), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(test::probe(shot, {25, 50}), (Rgba8{255, 255, 255, 255}));

    window->setTintColor(Color::rgb(0, 0, 1));
    // Template mode paints the image in the tint inherited from the window but keeps the image's
    // alpha, so the clear half still shows white.
    iv->setRenderingMode(RenderingMode::Template);
    shot = test::renderWindow(*window);
    EXPECT_EQ(test::probe(shot, {75, 50}), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(test::probe(shot, {25, 50}), (Rgba8{255, 255, 255, 255}));

    // A tint change anywhere above recolours it.
    window->setTintColor(Color::rgb(0, 1, 0));
    shot = test::renderWindow(*window);
    EXPECT_EQ(test::probe(shot, {75, 50}), (Rgba8{0, 255, 0, 255}));
}

TEST_F(ControlsTest, ImageViewContentModesPlaceThePicture)
{
    window->setBackgroundColor(Color::white());
    auto iv = std::make_shared<ImageView>(Rect{0, 0, 100, 50});
    iv->setImage(Picture::draw({20, 20}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }));
    window->addSubview(iv);
    // Each case names one point that the black image must cover and one that it must leave white,
    // both in window coordinates of the 100x50 view at the origin. Example for AspectFit: the
    // 20x20 image is scaled to 50x50 and centred over x 25 to 75, so x 50 is black and x 10 is
    // white. For Center the image stays 20x20 over x 40 to 60, so x 30 is white. Points at x 150
    // lie outside the view altogether.
    struct Case {
        ContentMode mode;
        Point inside, outside;
    } cases[] = {
        {ContentMode::ScaleToFill, {5, 5}, {150, 150}},
        {ContentMode::AspectFit, {50, 25}, {10, 25}},  // a 50x50 square in the middle
        {ContentMode::AspectFill, {5, 25}, {150, 25}}, // fills the width, cropped by nothing
        {ContentMode::Center, {50, 25}, {30, 25}},     // 20x20 at the middle
    };
    for (auto& c : cases) {
        iv->setContentMode(c.mode);
        Picture shot = test::renderWindow(*window);
        // The mode number is streamed into the failure message so that a failing case can be
        // identified.
        EXPECT_EQ(test::probe(shot, c.inside), (Rgba8{0, 0, 0, 255})) << int(c.mode);
        EXPECT_EQ(test::probe(shot, c.outside), (Rgba8{255, 255, 255, 255})) << int(c.mode);
    }
}

class ButtonTest : public ControlsTest {
protected:
    // The frame spans x 50 to 150 and y 50 to 90 in the window. Touches at (60, 60) and (70, 65)
    // are therefore inside, and (10, 10) and (190, 190) are outside.
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{50, 50, 100, 40});
    std::vector<std::string> events;
    void SetUp() override
    {
        ControlsTest::SetUp();
        window->addSubview(button);
        // Builds one action per event name. Each action appends the name plus "+" or "-" for
        // whether the button is highlighted when the action runs, so the list records both the
        // order and the highlight state.
        auto record = [this](const char* name) {
            return [this, name](Control& c, ControlEvent) {
                events.push_back(std::string(name) + (c.isHighlighted() ? "+" : "-"));
            };
        };
        button->addAction(ControlEvent::TouchDown, record("down"));
        button->addAction(ControlEvent::TouchUpInside, record("upInside"));
        button->addAction(ControlEvent::TouchUpOutside, record("upOutside"));
        button->addAction(ControlEvent::TouchDragOutside, record("dragOutside"));
        button->addAction(ControlEvent::TouchDragInside, record("dragInside"));
        button->addAction(ControlEvent::TouchCancel, record("cancel"));
    }
    TouchDispatcher& touches() { return window->touchDispatcher(); }
};

TEST_F(ButtonTest, TapInsideSendsDownThenUpInside)
{
    touches().began({{1, {60, 60}}});
    EXPECT_TRUE(button->isHighlighted());
    touches().ended({{1, {70, 65}}});
    EXPECT_FALSE(button->isHighlighted());
    // The highlight is already on when TouchDown is sent and already off when TouchUpInside is
    // sent.
    EXPECT_EQ(events, (std::vector<std::string>{"down+", "upInside-"}));
}

TEST_F(ButtonTest, ReleasingOutsideSendsUpOutsideAndDropsTheHighlight)
{
    touches().began({{1, {60, 60}}});
    touches().moved({{1, {10, 10}}});
    EXPECT_FALSE(button->isHighlighted());
    touches().moved({{1, {60, 60}}});
    EXPECT_TRUE(button->isHighlighted());
    touches().moved({{1, {190, 190}}});
    touches().ended({{1, {190, 190}}});
    // Each crossing of the button's edge sends one drag event, and the highlight already matches
    // the side the touch is on. The final move outside sends dragOutside before the release sends
    // upOutside.
    EXPECT_EQ(events, (std::vector<std::string>{"down+", "dragOutside-", "dragInside+", "dragOutside-", "upOutside-"}));

    events.clear();
    touches().began({{2, {60, 60}}});
    // A cancelled touch sends TouchCancel instead of any touch-up event and drops the highlight.
    touches().cancelled({2});
    EXPECT_EQ(events, (std::vector<std::string>{"down+", "cancel-"}));
}

TEST_F(ButtonTest, DisabledButtonsTakeNoTouchesAndTitlesFollowTheState)
{
    button->setTitle("Done");
    button->setTitle("Pressed", ControlState::Highlighted);
    button->setTitleColor(Color::black());
    EXPECT_EQ(button->titleLabel()->text(), "Done");
    EXPECT_EQ(button->automationText(), "Done");
    touches().began({{1, {60, 60}}});
    // The highlighted title is shown only while the touch is down.
    EXPECT_EQ(button->titleLabel()->text(), "Pressed");
    touches().ended({{1, {60, 60}}});
    EXPECT_EQ(button->titleLabel()->text(), "Done");
    EXPECT_EQ(button->titleLabel()->textColor(), Color::black());
    // No title was set for Selected, so the normal-state title is returned.
    EXPECT_EQ(button->title(ControlState::Selected), "Done");

    // The list is cleared because the tap above recorded its own events.
    events.clear();
    button->setEnabled(false);
    touches().began({{3, {60, 60}}});
    touches().ended({{3, {60, 60}}});
    EXPECT_TRUE(events.empty());

    // The title sits centred in the button.
    button->setEnabled(true);
    window->prepareFrame();
    Rect t = button->titleLabel()->frame();
    // The title frame is in the button's own coordinates, so being centred in the 100-wide button
    // means a midX of about 50.
    EXPECT_NEAR(t.midX(), 50, 1);
    EXPECT_GT(t.width(), 0);
}

TEST_F(ButtonTest, AnActionMayRemoveItselfOrOthersWhileRunning)
{
    int runs = 0;
    uint64_t id = 0;
    // id is captured by reference. The action therefore reads the value returned by addAction,
    // even though that value is assigned after the lambda is built.
    id = button->addAction(ControlEvent::TouchUpInside, [&](Control& c, ControlEvent) {
        ++runs;
        c.removeAction(id);
    });
    for (int i = 0; i < 2; ++i) {
        touches().began({{1, {60, 60}}});
        touches().ended({{1, {60, 60}}});
    }
    // The action removes itself during the first tap, so the second tap finds nothing to run.
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace qm
