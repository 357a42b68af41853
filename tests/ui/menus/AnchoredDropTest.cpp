/*
 * Exercises the two anchored drop lists, edit and discover, each opened over a fixture button
 * through open(), which picks the matching show function by Kind. Each case calls settle() so
 * opening animations finish, reads the body, arrow, scroll and rows, then removes the drop and
 * source so the next case starts on an empty host. Placement, height capping and scrolling, row
 * styling, contrast, check marks, tap reporting through record() into results, outside touches and
 * the collapse shape are all checked this way.
 */
#include "ui/menus/DiscoverDrop.h"
#include "ui/menus/EditDrop.h"

#include "platform/views/Gestures.h"
#include "tests/ui/Contrast.h"
#include "tests/ui/menus/MenuTestSupport.h"

namespace qm {
namespace {

using test::MenuFixture;

// Chooses which of the two show functions open() calls.
enum class Kind { Edit, Discover };

class AnchoredDropTest : public MenuFixture {
protected:
    // Edit ignores selected and takes no title; Discover gets a fixed title and the selected
    // index. Both come back as AnchoredDrop so every test reads frame, arrow, scroll and buttons
    // the same way.
    std::shared_ptr<AnchoredDrop> open(Kind kind, View& source, std::vector<std::string> entries, int selected = 0)
    {
        if (kind == Kind::Edit)
            return showEditDrop(source, std::move(entries), record(), *host);
        return showDiscoverDrop(source, "Sampling method", std::move(entries), selected, record(), *host);
    }
};

TEST_F(AnchoredDropTest, SitsCentredOnTheSourceWithinTheMarginsAndPointsAtIt)
{
    // 120 'W' characters are wider than the 350-point span between the margins at 20 and 370, so
    // the body must fill that span.
    const std::string longText(120, 'W');
    struct Case {
        const char* name;
        Kind kind;
        Rect source;
        std::vector<std::string> entries;
        // The horizontal placement each case expects of the body.
        enum { Centred, AtLeft, AtRight, FullWidth } where;
    };
    // Rects read as x, y, width, height. For "edit at right" the source midX is 370, so a centred
    // body would pass 370 and is pinned to it instead; "edit centred" has midX 195, far enough
    // from both margins to stay centred.
    const Case cases[] = {
        {"edit centred", Kind::Edit, {170, 600, 50, 40}, {"Fix Face", "Upscale"}, Case::Centred},
        {"edit at left", Kind::Edit, {0, 600, 40, 40}, {"Fix Face", "Upscale"}, Case::AtLeft},
        {"edit at right", Kind::Edit, {350, 600, 40, 40}, {"Fix Face", "Upscale"}, Case::AtRight},
        {"edit too wide", Kind::Edit, {300, 600, 40, 40}, {longText}, Case::FullWidth},
        {"discover centred", Kind::Discover, {150, 500, 90, 40}, {"Euler", "DDIM"}, Case::Centred},
        {"discover at left", Kind::Discover, {5, 500, 30, 40}, {"Euler", "DDIM"}, Case::AtLeft},
        {"discover at right", Kind::Discover, {360, 500, 30, 40}, {"Euler", "DDIM"}, Case::AtRight},
        {"discover too wide", Kind::Discover, {10, 500, 30, 40}, {longText}, Case::FullWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        auto source = addButton(c.source, &presses);
        auto drop = open(c.kind, *source, c.entries);
        settle();
        Rect f = drop->frame();
        // Margins hold for every case; 1e-9 only absorbs floating round-off.
        EXPECT_GE(f.minX(), 20 - 1e-9);
        EXPECT_LE(f.maxX(), 370 + 1e-9);
        switch (c.where) {
        case Case::Centred: EXPECT_NEAR(f.midX(), c.source.midX(), 1e-9); break;
        case Case::AtLeft: EXPECT_NEAR(f.minX(), 20, 1e-9); break;
        case Case::AtRight: EXPECT_NEAR(f.maxX(), 370, 1e-9); break;
        case Case::FullWidth:
            EXPECT_NEAR(f.minX(), 20, 1e-9);
            EXPECT_NEAR(f.maxX(), 370, 1e-9);
            break;
        }
        // Edit bodies end 20 above the source top (600 gives 580). Discover bodies end 10 below
        // it, overlapping the source (500 gives 510).
        double expectedBottom = c.kind == Kind::Edit ? c.source.minY() - 20 : c.source.minY() + 10;
        EXPECT_NEAR(f.maxY(), expectedBottom, 1e-9);
        // The arrow hangs under the body, centred on the source wherever the body went.
        Rect a = drop->arrow->convert(drop->arrow->bounds(), nullptr);
        // The arrow tracks the source's centre even when the body is pinned to a margin.
        EXPECT_NEAR(a.midX(), c.source.midX(), 1e-9);
        EXPECT_NEAR(a.minY(), f.maxY(), 1e-9);
        EXPECT_NEAR(a.maxY(), f.maxY() + 10, 1e-9);
        EXPECT_NEAR(a.width(), 37, 1e-9);
        // The arrow is hidden on edit drops and fully shown on discover drops.
        EXPECT_EQ(drop->arrow->alpha(), c.kind == Kind::Edit ? 0.0 : 1.0);
        drop->removeFromSuperview();
        source->removeFromSuperview();
    }
}

TEST_F(AnchoredDropTest, HeightIsCappedBelowTheSafeAreaAndTheRowsScroll)
{
    struct Case {
        const char* name;
        Kind kind;
        double sourceTop;
        size_t rows;
        // Edit rows are 32 tall with 10 between them; discover rows are 44 with no gap.
        double rowsHeight; // natural height of the rows alone
    };
    const Case cases[] = {
        {"edit, few rows fit", Kind::Edit, kSafeTop + 300, 2, 2 * 32 + 10},
        {"edit, many rows capped", Kind::Edit, kSafeTop + 300, 12, 12 * 32 + 11 * 10},
        {"discover, few rows fit", Kind::Discover, kSafeTop + 300, 3, 3 * 44},
        {"discover, many rows capped", Kind::Discover, kSafeTop + 300, 12, 12 * 44},
        {"edit, source close to the top", Kind::Edit, kSafeTop + 130, 2, 2 * 32 + 10},
        {"discover, source under the bar", Kind::Discover, kSafeTop + 40, 3, 3 * 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        auto source = addButton({170, c.sourceTop, 50, 40}, &presses);
        std::vector<std::string> entries;
        for (size_t i = 0; i < c.rows; ++i)
            entries.push_back("Entry " + std::to_string(i));
        auto drop = open(c.kind, *source, entries);
        settle();
        // The body may use the space above the source, less the safe top and 100 more, never below
        // 0. At kSafeTop + 300 the cap is 200; at kSafeTop + 40 it is max(0, -60) = 0.
        double cap = std::max(0.0, c.sourceTop - kSafeTop - 100);
        // Edit adds 10 above and below the rows. Discover adds the title's height plus 12 above it
        // and 12 between it and the first row.
        double chrome = c.kind == Kind::Edit ? 20 : std::dynamic_pointer_cast<DiscoverDrop>(drop)->label->frame().height() + 24;
        double natural = c.rowsHeight + chrome;
        // "edit, many rows capped": natural 384 + 110 + 20 = 514 exceeds the cap of 200, so the
        // body is 200 tall. Two edit rows give 94, which fits.
        EXPECT_NEAR(drop->frame().height(), std::min(natural, cap), 1e-9);
        // The content size covers the rows alone, so the chrome sits outside the scroll view.
        EXPECT_NEAR(drop->scroll->contentSize().height, c.rowsHeight, 1e-9);
        bool scrolls = drop->scroll->maximumContentOffset().y > 0;
        EXPECT_EQ(scrolls, natural > cap);
        if (scrolls) {
            // The last row can be brought into view.
            drop->scroll->setContentOffset(drop->scroll->maximumContentOffset());
            // Converting into the scroll view's space moves with its content offset, so after
            // scrolling to the end the last row must end inside its bounds.
            Rect last = drop->buttons.back()->convert(drop->buttons.back()->bounds(), drop->scroll.get());
            EXPECT_LE(last.maxY(), drop->scroll->bounds().maxY() + 1e-9);
        }
        drop->removeFromSuperview();
        source->removeFromSuperview();
    }
}

TEST_F(AnchoredDropTest, RowsAreLaidOutAsEachListStylesThem)
{
    int presses = 0;
    auto source = addButton({170, 600, 50, 40}, &presses);
    auto edit = showEditDrop(*source, {"Fix Face", "Upscale"}, record(), *host);
    settle();
    ASSERT_EQ(edit->buttons.size(), 2u);
    double bodyWidth = edit->bounds().width();
    for (size_t i = 0; i < 2; ++i) {
        Rect r = edit->buttons[i]->convert(edit->buttons[i]->bounds(), edit.get());
        // Edit rows are inset 10 on each side of the body.
        EXPECT_NEAR(r.width(), bodyWidth - 20, 1e-9);
        EXPECT_NEAR(r.height(), 32, 1e-9);
        // Rows start 10 from the top and repeat every 42 (32 + 10 gap): row 1 starts at 52.
        EXPECT_NEAR(r.minY(), 10 + i * 42.0, 1e-9);
        EXPECT_EQ(edit->buttons[i]->backgroundColor(), paletteColor("Label"));
        // A row's first subview is its text, named by the entry.
        EXPECT_EQ(edit->buttons[i]->subviews().front()->automationText(), i == 0 ? "Fix Face" : "Upscale");
    }
    EXPECT_EQ(edit->backgroundColor(), paletteColor("Block"));
    edit->removeFromSuperview();

    auto discover = showDiscoverDrop(*source, "Sampling method", {"Euler", "DDIM", "PLMS"}, 0, record(), *host);
    settle();
    Rect title = discover->label->convert(discover->label->bounds(), discover.get());
    // The discover title is inset 12 on the left, top and right.
    EXPECT_NEAR(title.minX(), 12, 1e-9);
    EXPECT_NEAR(title.minY(), 12, 1e-9);
    EXPECT_NEAR(title.maxX(), discover->bounds().width() - 12, 1e-9);
    EXPECT_EQ(discover->label->automationText(), "Sampling method");
    Rect first = discover->buttons[0]->convert(discover->buttons[0]->bounds(), discover.get());
    // Discover rows span the full body width and begin 12 under the title.
    EXPECT_NEAR(first.minY(), title.maxY() + 12, 1e-9);
    EXPECT_NEAR(first.width(), discover->bounds().width(), 1e-9);
    EXPECT_NEAR(first.height(), 44, 1e-9);
    EXPECT_EQ(discover->backgroundColor(), paletteColor("Block 2"));
}

// What the lists draw, read from their views: every row's text on its own background (or
// the body's), and a DiscoverDrop that stands apart from a source of its own grey.
TEST_F(AnchoredDropTest, TextsAreReadableAndTheDiscoverBodyStandsApartFromItsSource)
{
    int presses = 0;
    auto source = addButton({40, 600, 300, 56}, &presses);
    // Gives the source the discover body's grey, so the separation checks below compare like
    // against like.
    source->setBackgroundColor(paletteColor("Block 2"));
    auto edit = showEditDrop(*source, {"Fix Face", "Upscale"}, record(), *host);
    settle();
    for (const auto& row : edit->buttons) {
        auto label = std::dynamic_pointer_cast<Label>(row->subviews().front());
        ASSERT_TRUE(label);
        // 4.5 is the text contrast bar; edit rows are checked against their own background.
        EXPECT_GE(test::contrastRatio(label->textColor(), *row->backgroundColor()), 4.5) << label->text();
    }
    edit->removeFromSuperview();

    auto discover = showDiscoverDrop(*source, "Sampling method", {"Euler", "DDIM"}, 0, record(), *host);
    settle();
    const Color body = *discover->backgroundColor();
    // Discover rows have no background of their own, so title and rows are checked against the
    // body.
    EXPECT_GE(test::contrastRatio(discover->label->textColor(), body), 4.5);
    for (const auto& row : discover->buttons) {
        auto label = std::dynamic_pointer_cast<Label>(row->subviews().front());
        ASSERT_TRUE(label);
        EXPECT_GE(test::contrastRatio(label->textColor(), body), 4.5) << label->text();
    }
    // The body overlaps the source's top: its frame and the arrow over the source are a
    // shade apart from the source's grey.
    ASSERT_EQ(body, *source->backgroundColor());
    EXPECT_GE(discover->layer().borderWidth(), 1);
    // A lower bar of 1.5 applies to the border and arrow, which are not text.
    EXPECT_GE(test::contrastRatio(discover->layer().borderColor(), *source->backgroundColor()), 1.5);
    EXPECT_GE(test::contrastRatio(discover->arrow->tintColor(), *source->backgroundColor()), 1.5);
    EXPECT_GT(discover->arrow->alpha(), 0.5);
}

TEST_F(AnchoredDropTest, EveryRowStaysInsideTheWindowWhenTheSourceIsAtItsBottom)
{
    // A window 844 tall with a bottom inset of 34 gives a safe bottom of 810. The sources start at
    // 790, at 815 (below it) and at 830.
    const double safeBottom = 844 - 34;
    for (Kind kind : {Kind::Discover, Kind::Edit}) {
        for (double sourceTop : {safeBottom - 20, safeBottom + 5, 830.0}) {
            SCOPED_TRACE(sourceTop);
            int presses = 0;
            auto source = addButton({170, sourceTop, 50, 40}, &presses);
            auto drop = open(kind, *source, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
            settle();
            Rect body = drop->convert(drop->bounds(), nullptr);
            EXPECT_LE(body.maxY(), safeBottom + 1e-9);
            EXPECT_GE(body.minY(), kSafeTop - 1e-9);
            // Even with the source near the bottom, the body keeps some height.
            EXPECT_GT(body.height(), 0);
            Rect scroll = drop->scroll->convert(drop->scroll->bounds(), nullptr);
            EXPECT_LE(scroll.maxY(), body.maxY() + 1e-9);
            // The rows that do not fit scroll into view.
            EXPECT_GE(drop->scroll->contentSize().height, drop->scroll->bounds().height());
            drop->removeFromSuperview();
            source->removeFromSuperview();
        }
    }
}

// Image views inside a row: the check mark.
size_t checkMarks(const View& row)
{
    size_t n = 0;
    for (auto& v : row.subviews())
        n += dynamic_cast<ImageView*>(v.get()) ? 1 : 0;
    return n;
}

TEST_F(AnchoredDropTest, OnlyThePreviouslySelectedRowShowsTheCheckMark)
{
    int presses = 0;
    auto source = addButton({170, 600, 50, 40}, &presses);
    // Values 7 and -1 fall outside the four rows, so no row may show a mark.
    for (int selected : {0, 2, 3, 7, -1}) {
        SCOPED_TRACE(selected);
        auto drop = showDiscoverDrop(*source, "Sampler", {"A", "B", "C", "D"}, selected, record(), *host);
        settle();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(checkMarks(*drop->buttons[i]), i == selected ? 1u : 0u) << "row " << i;
            if (i == selected) {
                // The check mark is the row's last subview, 20 wide and inset 12 from the row's
                // right edge.
                auto& check = *drop->buttons[i]->subviews().back();
                Rect r = check.frame();
                EXPECT_NEAR(r.width(), 20, 1e-9);
                EXPECT_NEAR(r.maxX(), drop->buttons[i]->bounds().width() - 12, 1e-9);
                EXPECT_EQ(check.tintColor(), paletteColor("White"));
            }
        }
        drop->removeFromSuperview();
    }
}

TEST_F(AnchoredDropTest, TappingARowReportsItsIndexOnceAndTheListRemovesItself)
{
    const std::vector<std::string> entries = {"Euler", "DDIM", "PLMS", "LMS"};
    for (Kind kind : {Kind::Edit, Kind::Discover}) {
        for (int row : {0, 2, 3}) {
            SCOPED_TRACE(testing::Message() << (kind == Kind::Edit ? "edit row " : "discover row ") << row);
            // Cleared per case so each expects exactly one report.
            results.clear();
            int presses = 0;
            auto source = addButton({170, 700, 50, 40}, &presses);
            auto drop = open(kind, *source, entries);
            settle();
            tapCenter(*drop->buttons[row]);
            EXPECT_EQ(results, std::vector<int>{row});
            // Closing begins at once. alpha already reads its final 0, while the view stays in
            // host until the close finishes.
            EXPECT_TRUE(drop->isClosing());
            // Closing: shrinking towards its bottom-left corner while it fades.
            EXPECT_EQ(drop->alpha(), 0.0);
            EXPECT_TRUE(isIn(*drop, *host));
            // A second tap on another row while it closes reports nothing more.
            tapCenter(*drop->buttons[(row + 1) % 4]);
            EXPECT_EQ(results, std::vector<int>{row});
            // 0.25 s is enough for the close to finish and remove the drop from host.
            loop().advance(0.25);
            EXPECT_FALSE(isIn(*drop, *host));
            // Row taps never reach the source button.
            EXPECT_EQ(presses, 0);
            source->removeFromSuperview();
        }
    }
}

TEST_F(AnchoredDropTest, EditRowFlashesAsItIsChosen)
{
    int presses = 0;
    auto source = addButton({170, 700, 50, 40}, &presses);
    auto drop = showEditDrop(*source, {"Fix Face", "Upscale"}, record(), *host);
    settle();
    auto& row = *drop->buttons[1];
    auto& text = static_cast<Label&>(*row.subviews().front());
    tapCenter(row);
    // While chosen, the row shows a Gray15 background with black text; 0.2 s later it is back to
    // its resting colours.
    EXPECT_EQ(row.backgroundColor(), paletteColor("Gray15"));
    EXPECT_EQ(text.textColor(), paletteColor("Black"));
    loop().advance(0.2);
    EXPECT_EQ(row.backgroundColor(), paletteColor("Label"));
    EXPECT_EQ(text.textColor(), paletteColor("Block"));
}

TEST_F(AnchoredDropTest, OutsideTouchesReportMinusOneAndOnlyTheSourceTouchIsSwallowed)
{
    for (Kind kind : {Kind::Edit, Kind::Discover}) {
        SCOPED_TRACE(kind == Kind::Edit ? "edit" : "discover");
        results.clear();
        int sourcePresses = 0, otherPresses = 0;
        auto source = addButton({170, 700, 50, 40}, &sourcePresses);
        auto other = addButton({20, 780, 80, 40}, &otherPresses);

        // On the source: closes, and the source is not pressed again.
        auto drop = open(kind, *source, {"A", "B"});
        settle();
        // A touch on the source closes with -1 and is swallowed, so the source is not pressed.
        tapCenter(*source);
        EXPECT_EQ(results, std::vector<int>{-1});
        EXPECT_EQ(sourcePresses, 0);
        // Touching again while it closes neither reports again nor presses the source.
        tapCenter(*source);
        EXPECT_EQ(results, std::vector<int>{-1});
        EXPECT_EQ(sourcePresses, 0);
        loop().advance(0.25);
        EXPECT_FALSE(isIn(*drop, *host));
        // Once the drop is gone, the same tap reaches the source.
        tapCenter(*source); // gone: the source works again
        EXPECT_EQ(sourcePresses, 1);

        // Elsewhere: closes, and the touch goes on to the view beneath.
        results.clear();
        drop = open(kind, *source, {"A", "B"});
        settle();
        // A touch elsewhere closes with -1 and also presses the view beneath.
        tapCenter(*other);
        EXPECT_EQ(results, std::vector<int>{-1});
        EXPECT_EQ(otherPresses, 1);
        // The drop is still closing, so this tap reports nothing more but still passes through.
        tapCenter(*other);
        EXPECT_EQ(results, std::vector<int>{-1});
        EXPECT_EQ(otherPresses, 2);
        // The arrow is not part of the body: touching it closes the list too.
        results.clear();
        drop = open(kind, *source, {"A", "B"});
        settle();
        // The arrow lies outside the body, so touching it counts as an outside touch.
        tapCenter(*drop->arrow);
        EXPECT_EQ(results, std::vector<int>{-1});
        loop().advance(0.25);
        source->removeFromSuperview();
        other->removeFromSuperview();
    }
}

TEST_F(AnchoredDropTest, TouchDuringTheOpeningSpringIsStillTheList)
{
    int presses = 0;
    auto source = addButton({170, 700, 50, 40}, &presses);
    auto drop = showEditDrop(*source, {"A", "B"}, record(), *host);
    // Only one frame is laid out and 0.05 s run, so the drop is caught mid-open; the source tap
    // must still count as an outside touch.
    window->prepareFrame();
    loop().advance(0.05); // still opening
    tapCenter(*source);
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_EQ(presses, 0);
}

TEST_F(AnchoredDropTest, WheelProbesDoNotCloseTheList)
{
    int presses = 0;
    auto source = addButton({170, 700, 50, 40}, &presses);
    auto drop = showEditDrop(*source, {"A", "B"}, record(), *host);
    settle();
    // A hit test with no event lands on host but is only a probe: nothing is reported and the drop
    // stays open.
    EXPECT_EQ(window->hitTest({5, 5}, nullptr), host);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(drop->isClosing());
}

TEST_F(AnchoredDropTest, ATapFromARowNoLongerListedIsIgnored)
{
    int presses = 0;
    auto source = addButton({170, 700, 50, 40}, &presses);
    auto drop = showDiscoverDrop(*source, "T", {"A", "B"}, 0, record(), *host);
    settle();
    // A view that is no row, with its own recognizer, handed straight to tap(): it must be
    // ignored.
    auto stray = std::make_shared<View>(Rect{0, 0, 10, 10});
    auto recognizer = std::make_shared<TapGestureRecognizer>();
    stray->addGestureRecognizer(recognizer);
    drop->tap(*recognizer);
    auto removed = drop->buttons[1];
    // Row 1 stays on screen but leaves buttons, so its tap no longer maps to an index and is
    // ignored.
    drop->buttons.pop_back();
    tapCenter(*removed);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(drop->isClosing());
    // Remaining rows keep working after the ignored taps.
    tapCenter(*drop->buttons[0]);
    EXPECT_EQ(results, std::vector<int>{0});
}

TEST_F(AnchoredDropTest, OpensFromAndCollapsesToItsBottomLeftCorner)
{
    int presses = 0;
    auto source = addButton({170, 700, 50, 40}, &presses);
    auto drop = showEditDrop(*source, {"Fix Face", "Upscale"}, record(), *host);
    settle();
    Rect open = drop->frame();
    // Without animation, collapse() applies its end state at once.
    View::performWithoutAnimation([&] { drop->collapse(); });
    Rect shrunk = drop->frame();
    // The shrink keeps the bottom-left corner fixed and scales both sides to 80%.
    EXPECT_NEAR(shrunk.minX(), open.minX(), 1e-9);
    EXPECT_NEAR(shrunk.maxY(), open.maxY(), 1e-9);
    EXPECT_NEAR(shrunk.width(), 0.8 * open.width(), 1e-9);
    EXPECT_NEAR(shrunk.height(), 0.8 * open.height(), 1e-9);
    EXPECT_EQ(drop->alpha(), 0.0);
}

} // namespace
} // namespace qm
