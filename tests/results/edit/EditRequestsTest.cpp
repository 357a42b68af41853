// The edit screen's tools against a loopback tool service: what each sends, how its answer
// becomes the shown picture and the edit list, failures, undo and redo, overlapping
// answers and answers that come too late.

#include "tests/results/edit/EditFixture.h"

#include "platform/graphics/Palette.h"
#include "platform/views/AlertController.h"
#include "results/info/PictureInfo.h"
#include "ui/menus/EditDrop.h"

#include <functional>
#include <map>

namespace qm {
namespace {

using test::answerColour;
using test::decodePart;
using test::RecordedRequest;
using test::shows;
using test::solid;

// Adds to the edit fixture a way to pick an enhance menu entry by its text, a way to answer the
// shown alert by action title, and coarse pixel tests for reading the mask the removal tool sends.
class EditRequestsTest : public test::EditFixture {
public:
    // Taps the enhance tool and then the menu entry with that text.
    void enhance(const std::string& entry)
    {
        // Tool 2 opens the enhance menu as a subview of the edit view, which overlay<EditDrop>()
        // finds; the menu keeps its entry strings and buttons at the same indexes, so the found
        // string's index picks the button.
        chooseTool(2);
        auto menu = overlay<EditDrop>();
        // A failed ASSERT here leaves only this helper, so the calling test goes on, and any later
        // check that depends on the menu reports its own failure.
        ASSERT_TRUE(menu);
        auto it = std::find(menu->strings.begin(), menu->strings.end(), entry);
        ASSERT_NE(it, menu->strings.end()) << entry;
        tapCenter(*menu->buttons[size_t(it - menu->strings.begin())]);
    }
    // Performs the action of the presented alert whose title matches, then settles so the alert's
    // effect is applied; a missing alert or title fails the test.
    void tapAction(const std::string& title)
    {
        auto a = alert();
        ASSERT_TRUE(a);
        for (const auto& action : a->actions())
            if (action->title() == title) {
                a->performAction(*action);
                settle();
                return;
            }
        FAIL() << "no action " << title;
    }
    // The thresholds leave a wide band between black and white, so a grey sample at a stroke edge
    // counts as neither; callers sample a few pixels clear of the edges.
    static bool isBlack(Rgba8 p) { return p.r < 60 && p.g < 60 && p.b < 60; }
    static bool isWhite(Rgba8 p) { return p.r > 195 && p.g > 195 && p.b > 195; }
};

TEST_F(EditRequestsTest, AStrokeOnTheZoomedPictureMasksThePixelsUnderItAndNothingElse)
{
    // Zoom and offset are set after the brush is chosen and before the drag, so the stroke lands
    // on a zoomed, scrolled view; pixelAt below reuses the same 2 and (100, 50).
    open(solid({600, 400}, Color::white()));
    chooseTool(1);
    edit->scroll->setZoomScale(2);
    edit->scroll->setContentOffset({100, 50});
    // At zoom 1 the scroll view's frame width is taken to be the picture's displayed width, so 600
    // / frame.width() turns displayed points into picture pixels; with a 390-point frame that is
    // about 1.54.
    const Rect frame = edit->scroll->frame();
    const Rect inWindow = edit->scroll->convert(edit->scroll->bounds(), nullptr);
    const Point from{inWindow.midX() - 30, inWindow.midY() + 10}, to{inWindow.midX() + 30, inWindow.midY() + 10};
    drag(from, to);
    // Only one request can be out, since one drag gives one stroke.
    waitForAnswers();

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/remove_object");
    Picture sent = decodePart(requests[0].part("img"));
    Picture mask = decodePart(requests[0].part("mask"));
    ASSERT_EQ(sent.pixelWidth(), 600);
    ASSERT_EQ(mask.pixelWidth(), 600);
    ASSERT_EQ(mask.pixelHeight(), 400);
    // Where a window point lies on the picture: through the scroll view's offset and zoom,
    // then from displayed points to the picture's pixels.
    const double toPixels = 600 / frame.width();
    auto pixelAt = [&](Point w) {
        // Window point minus the scroll view's window origin gives the point in the visible area;
        // adding the offset gives the zoomed content point, and halving undoes zoom 2.
        Point content = (w - inWindow.origin + Point{100, 50}) * (1.0 / 2);
        return Point{content.x * toPixels, content.y * toPixels};
    };
    const Point a = pixelAt(from), b = pixelAt(to);
    // With toPixels about 1.54, half is 42.5 / 4 * 1.54, about 16.3 pixels, so the edge checks
    // below sample about 3 pixels inside and 6 pixels outside the stroke.
    const double half = 42.5 / 2 / 2 * toPixels; // half the stroke width, zoom 2 undone
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        Point p = a + (b - a) * t;
        EXPECT_TRUE(isBlack(mask.pixel(int(p.x), int(p.y)))) << "under the stroke at " << t;
        EXPECT_TRUE(isBlack(mask.pixel(int(p.x), int(p.y + half - 3))));
        EXPECT_TRUE(isWhite(mask.pixel(int(p.x), int(p.y + half + 6)))) << "just below the stroke";
        EXPECT_TRUE(isWhite(mask.pixel(int(p.x), int(p.y - half - 6)))) << "just above the stroke";
    }
    // Beyond each end of the stroke, past the rounded end, the mask stays white.
    EXPECT_TRUE(isWhite(mask.pixel(int(a.x - half - 6), int(a.y))));
    EXPECT_TRUE(isWhite(mask.pixel(int(b.x + half + 6), int(b.y))));
    // The corners are far from the stroke; painting there would mean a wrong offset or zoom in the
    // mapping.
    for (Point corner : {Point{2, 2}, Point{597, 2}, Point{2, 397}, Point{597, 397}})
        EXPECT_TRUE(isWhite(mask.pixel(int(corner.x), int(corner.y))));

    // The answer is shown and recorded; the result screen's picture is left for Done.
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(0)));
    // A removal appends exactly one entry to the edit list, marked as not undone.
    ASSERT_EQ(model.edit->imagesEdit.size(), 1u);
    EXPECT_TRUE(shows(model.edit->imagesEdit[0].image, answerColour(0)));
    EXPECT_FALSE(model.edit->imagesEdit[0].isUndo);
    // A removal leaves the result screen's pictures untouched; compare Fix Face and Upscale below,
    // which replace them at once.
    EXPECT_TRUE(model.openImageValue->images.empty());
    EXPECT_TRUE(edit->undoB()->isUserInteractionEnabled());
    // An enabled undo button has a white icon; the undo and redo case table below checks the grey
    // of a disabled redo.
    EXPECT_EQ(EditLayout::roundIcon(*edit->undoB())->tintColor(), Color::white());
    EXPECT_FALSE(edit->redoB()->isUserInteractionEnabled());
}

TEST_F(EditRequestsTest, TouchesThatPaintNothingSendNothing)
{
    // No server request is expected after either tap, so runUntilIdle is enough and waitForAnswers
    // is not used.
    open(solid({300, 200}, Color::white()));
    chooseTool(1);
    const Rect r = edit->scroll->convert(edit->scroll->bounds(), nullptr);
    // Before any stroke the brush has no path.
    tap(r.center());
    loop().runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);

    stroke();
    waitForAnswers();
    ASSERT_EQ(server.requestCount(), 1u);
    ASSERT_EQ(model.edit->imagesEdit.size(), 1u);

    // After a stroke a touch without a move leaves an empty path: an all-white mask would
    // bring back a lossy copy of the same picture as a new step, so nothing is sent.
    tap(r.center());
    loop().runUntilIdle();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(model.edit->imagesEdit.size(), 1u);
    EXPECT_EQ(loader->superview(), nullptr);
}

// 600 by 400 is over 512 on a side, so Fix Face first asks whether to scale down.
TEST_F(EditRequestsTest, FixFaceAsksBeforeScalingALargePictureDownTo512)
{
    open(solid({600, 400}, Color::white()));
    enhance("Fix Face");
    auto asked = alert();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title(), "Scaling down");
    EXPECT_EQ(asked->message(), "Image will be scaled down when using fix face.");
    ASSERT_EQ(asked->actions().size(), 2u);
    EXPECT_EQ(asked->actions()[0]->title(), "Cancel");
    EXPECT_EQ(asked->actions()[0]->style(), AlertAction::Style::Cancel);
    EXPECT_EQ(asked->actions()[1]->title(), "Continue");
    EXPECT_EQ(asked->actions()[1]->style(), AlertAction::Style::Default);
    tapAction("Cancel");
    // Cancel must leave no request behind, even after queued work has run.
    loop().runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);

    enhance("Fix Face");
    tapAction("Continue");
    // The overlay shows as soon as the request goes out, before any answer.
    EXPECT_TRUE(overlayShown());
    waitForAnswers();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/restore_face");
    Picture sent = decodePart(requests[0].part("img"));
    // 600 scales to 512, a factor of about 0.853; 400 times that is 341.33, which is sent as 342.
    EXPECT_EQ(sent.pixelWidth(), 512);
    EXPECT_EQ(sent.pixelHeight(), 342); // 341.33 rounded up
    // The restored picture replaces the result's picture at once.
    Picture shown = *edit->shownPicture();
    EXPECT_TRUE(shows(shown, answerColour(0)));
    EXPECT_EQ(edit->imageSizeText()->text(), "512x342");
    ASSERT_EQ(model.openImageValue->images.size(), 1u);
    // The restored picture goes into the result's list at once, unlike a removal.
    EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(shown));
    ASSERT_EQ(model.edit->imagesEdit.size(), 1u);
    EXPECT_TRUE(model.edit->imagesEdit[0].image.isSameAs(shown));
    EXPECT_FALSE(overlayShown());

    // At most 512 a side: sent as it is, without asking.
    root->dismiss(false);
    settle();
    open(solid({512, 512}, Color::white()));
    enhance("Fix Face");
    EXPECT_FALSE(alert());
    waitForAnswers();
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(decodePart(server.requests()[1].part("img")).size(), (Size{512, 512}));
}

TEST_F(EditRequestsTest, UpscaleShowsTheLargerPictureAtOnePixelPerPointAndHandsItOver)
{
    // The default upscale handler answers 4 times the sent size, so 100 by 80 comes back as 400 by
    // 320.
    open(solid({100, 80}, Color::white()));
    enhance("Upscale");
    waitForAnswers();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/enhance_image");
    ASSERT_TRUE(requests[0].part("outscale"));
    EXPECT_EQ(requests[0].part("outscale")->content, "4");

    Picture shown = *edit->shownPicture();
    EXPECT_EQ(shown.size(), (Size{400, 320}));
    // Scale 1 means one pixel per point, so the shown size in points equals the pixel size.
    EXPECT_EQ(shown.scale(), 1.0);
    EXPECT_EQ(edit->imageSizeText()->text(), "400x320");
    EXPECT_EQ(edit->dataText()->text(), *encodedSizeText(shown));
    ASSERT_EQ(model.openImageValue->images.size(), 1u);
    EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(shown));
    ASSERT_EQ(model.edit->imagesEdit.size(), 1u);
    EXPECT_TRUE(model.edit->imagesEdit[0].image.isSameAs(shown));
}

TEST_F(EditRequestsTest, AToolAnswerWithoutAPictureShowsTheToolsAlertAndChangesNothing)
{
    // Each case gives the tool's path, the alert it must raise, and how the test starts that tool.
    struct Case {
        std::string path, title, message;
        std::function<void(EditRequestsTest&)> run;
    };
    const Case cases[] = {
        {"/remove_object", "Failed", "Object remove failed!",
         [](EditRequestsTest& t) {
             t.chooseTool(1);
             t.stroke();
         }},
        {"/enhance_image", "Error", "Image upscale failed!", [](EditRequestsTest& t) { t.enhance("Upscale"); }},
        {"/restore_face", "Failed", "Image fix face failed!", [](EditRequestsTest& t) { t.enhance("Fix Face"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Replaces only this path's handler with a 500 answer; answerWithPictures at the end of
        // the loop puts back all three picture handlers before the next case.
        server.on("POST", c.path, [](const RecordedRequest&, httplib::Response& res) {
            res.status = 500;
            res.set_content("busy", "text/plain");
        });
        Picture opening = solid({300, 200}, Color::white());
        // Setting the result's picture first lets the check below show that a failure leaves it as
        // it was.
        model.openImageValue->images = {opening};
        open(opening);
        c.run(*this);
        waitForAnswers();
        auto failure = alert();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->title(), c.title);
        EXPECT_EQ(failure->message(), c.message);
        ASSERT_EQ(failure->actions().size(), 1u);
        EXPECT_EQ(failure->actions()[0]->title(), "OK");
        EXPECT_EQ(failure->actions()[0]->style(), AlertAction::Style::Cancel);
        EXPECT_TRUE(edit->shownPicture()->isSameAs(opening));
        EXPECT_TRUE(model.edit->imagesEdit.empty());
        EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(opening));
        EXPECT_EQ(loader->superview(), nullptr);
        // The alert is answered before the screen is dismissed, so the next case opens on a bare
        // root.
        tapAction("OK");
        root->dismiss(false);
        settle();
        answerWithPictures();
    }
}

// Each step is a removal (a stroke), an upscale, an undo or a redo; the picture shown is
// the opening one (-1) or the n-th answer.
TEST_F(EditRequestsTest, UndoAndRedoFollowTheEditListAndRemovalDropsWhatWasUndone)
{
    // undoCount and redoCount are the expected counts after all steps; shown is the index of the
    // answer on screen, or -1 for the opening picture.
    struct Case {
        std::vector<std::string> steps;
        int undoCount, redoCount, shown;
    };
    const Case cases[] = {
        {{"remove", "undo"}, 0, 1, -1},                // one live entry undone: the opening picture
        {{"remove", "undo", "redo"}, 1, 0, 0},         // brought back
        {{"remove", "remove", "undo"}, 1, 1, 0},
        {{"remove", "remove", "undo", "remove"}, 2, 0, 2}, // removal drops the undone entry
        {{"remove", "undo", "upscale"}, 1, 1, 1},      // an upscale keeps it: redo stays
        {{"remove", "undo", "upscale", "redo"}, 2, 0, 1}, // redo revives it, the picture stays
        {{"undo", "redo"}, 0, 0, -1},                  // nothing to undo or redo
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& s : c.steps)
            name += s + " ";
        SCOPED_TRACE(name);
        // Resetting the counter makes the n-th answer of this case colour n; an upscale also takes
        // an answer, so after remove, undo, upscale the upscale shows colour 1.
        answers = 0;
        Picture opening = solid({120, 90}, Color::white());
        open(opening);
        // The brush is chosen once, so each later stroke paints without picking the tool again.
        chooseTool(1);
        for (const std::string& step : c.steps) {
            if (step == "remove")
                stroke();
            else if (step == "upscale")
                edit->upscale();
            else if (step == "undo")
                tapCenter(*edit->undoB());
            else
                tapCenter(*edit->redoB());
            // Called after every step, undo and redo included; with nothing out, its wait ends at
            // once.
            waitForAnswers();
        }
        EXPECT_EQ(model.edit->undoCount(), c.undoCount);
        EXPECT_EQ(model.edit->redoCount(), c.redoCount);
        if (c.shown < 0)
            EXPECT_TRUE(edit->shownPicture()->isSameAs(opening));
        else
            EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(c.shown)));
        EXPECT_EQ(edit->undoB()->isUserInteractionEnabled(), c.undoCount > 0);
        EXPECT_EQ(edit->redoB()->isUserInteractionEnabled(), c.redoCount > 0);
        EXPECT_EQ(EditLayout::roundIcon(*edit->redoB())->tintColor(),
                  c.redoCount > 0 ? Color::white() : paletteColor("Gray30"));
        EXPECT_EQ(edit->imageSizeText()->text(), pictureSizeText(edit->shownPicture()));
        root->dismiss(false);
        settle();
    }
}

// The bool parameter says whether the second request's answer is released before the first.
class OverlappingAnswersTest : public EditRequestsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlappingAnswersTest, EachAnswerAppliesWhenItArrivesAndTheOverlayWaitsForTheLast)
{
    const bool secondFirst = GetParam();
    std::atomic<int> arrived{0};
    // Runs on the server thread: each request takes the next arrival number, waits behind the gate
    // of that number and answers that colour; gates holds two, enough for the two strokes.
    server.on("POST", "/remove_object", [&](const RecordedRequest& r, httplib::Response& res) {
        int n = arrived++;
        gates[n].wait();
        res.set_content(test::jpeg(solid(decodePart(r.part("img")).size(), answerColour(n))), "image/jpeg");
    });
    open(solid({300, 200}, Color::white()));
    // Two strokes in a row (the second while the first is still out).
    edit->brushDidFinish(makePath(BezierPath::capsule(Point{20, 20}, Point{60, 20}, 10)));
    ASSERT_TRUE(loop().runUntil([&] { return arrived == 1; }, test::kNetLimit));
    edit->brushDidFinish(makePath(BezierPath::capsule(Point{20, 80}, Point{60, 80}, 10)));
    ASSERT_TRUE(loop().runUntil([&] { return arrived == 2; }, test::kNetLimit));
    EXPECT_EQ(edit->pendingRequests(), 2);
    EXPECT_TRUE(overlayShown());

    // first is the gate opened first; last is the other one.
    const int first = secondFirst ? 1 : 0, last = 1 - first;
    gates[first].open();
    // One answer applied leaves one request pending, and the overlay must stay up for it.
    ASSERT_TRUE(loop().runUntil([&] { return edit->pendingRequests() == 1; }, test::kNetLimit));
    settle(0.3);
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(first)));
    EXPECT_EQ(model.edit->imagesEdit.size(), 1u);
    EXPECT_TRUE(overlayShown()) << "one answer is still out";

    gates[last].open();
    waitForAnswers();
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(last)));
    // Entries follow the order in which answers arrived, not the order of the strokes.
    ASSERT_EQ(model.edit->imagesEdit.size(), 2u);
    EXPECT_TRUE(shows(model.edit->imagesEdit[0].image, answerColour(first)));
    EXPECT_TRUE(shows(model.edit->imagesEdit[1].image, answerColour(last)));
    EXPECT_EQ(model.edit->undoCount(), 2);
    EXPECT_EQ(loader->superview(), nullptr);

    // One undo goes back to the first answer, not to the opening picture.
    tapCenter(*edit->undoB());
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(first)));
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, OverlappingAnswersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondFirst" : "FirstFirst"; });

TEST_F(EditRequestsTest, AnAnswerAfterTheScreenClosedChangesNothing)
{
    // gates[0] holds the upscale answer until the screen is closed.
    server.on("POST", "/enhance_image", [&](const RecordedRequest& r, httplib::Response& res) {
        gates[0].wait();
        res.set_content(test::jpeg(solid(decodePart(r.part("img")).size(), answerColour(3))), "image/jpeg");
    });
    Picture opening = solid({100, 80}, Color::white());
    model.openImageValue->images = {opening};
    open(opening);
    edit->upscale();
    ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() == 1; }, test::kNetLimit));
    // The overlay takes every touch meanwhile, so the screen goes from outside.
    EXPECT_TRUE(overlayShown());
    // The screen is closed from code, since the overlay would catch a tapped close.
    edit->close();
    loop().runUntilIdle();
    ASSERT_EQ(root->presentedViewController(), nullptr);

    // The fixture's edit member still holds the screen, so lock() below yields it for inspection.
    std::weak_ptr<Edit> closed = edit;
    gates[0].open();
    // When no HTTP call is active the answer has come back; drain then runs any work it queued, so
    // a late update would already show in the checks below.
    ASSERT_TRUE(loop().runUntil([&] { return http.activeCount() == 0; }, test::kNetLimit));
    loop().drain();
    EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(opening));
    EXPECT_TRUE(model.edit->imagesEdit.empty());
    EXPECT_FALSE(closed.lock()->presentedViewController()) << "no alert";
    EXPECT_TRUE(closed.lock()->shownPicture()->isSameAs(opening));
}

} // namespace
} // namespace qm
