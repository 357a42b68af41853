// The edit screen's own behaviour: what it shows on opening, the tool bar, the brush size
// slider, undo and redo state, and leaving. The tools' requests are in EditRequestsTest.

#include "tests/results/edit/EditFixture.h"

#include "app/Notifications.h"
#include "platform/graphics/Palette.h"
#include "results/edit/EditTools.h"
#include "results/info/PictureInfo.h"
#include "ui/menus/EditDrop.h"
#include "ui/sliders/SliderView.h"

#include <functional>

namespace qm {
namespace {

using test::answerColour;
using test::shows;
using test::solid;

// Depth-first search that checks the root before its children, in subview order, and returns the
// first view whose restoration identifier equals id. It returns nullptr when no view in the tree
// has that identifier, so callers that dereference the result at once require the identifier to
// exist.
View* findIdentifier(View& root, const std::string& id)
{
    if (root.restorationIdentifier() == id)
        return &root;
    for (const auto& child : root.subviews())
        if (View* found = findIdentifier(*child, id))
            return found;
    return nullptr;
}

// Passing nullptr as the target makes convert map the bounds into window coordinates. This lets
// views with different parents be intersected or compared against the window rectangle.
Rect inWindow(const View& v) { return v.convert(v.bounds(), nullptr); }

// Checks each of the four fields within 1e-9. Fitting a picture by its aspect ratio leaves
// floating-point residue that exact Rect equality would reject.
void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Adds nothing to EditFixture, which supplies open, chooseTool, views, overlay, the fake server
// and the run loop used below.
class EditScreenTest : public test::EditFixture {};

TEST_F(EditScreenTest, OpensWithThePictureCentredInsideTheMarginsAndItsInfo)
{
    Picture picture = solid({600, 400}, Color::rgb(0.5, 0.5, 0.5));
    open(picture);

    // Every named control must be reachable from the screen's root view. The identifier is
    // streamed into the failure message so the missing one is named.
    for (const char* id : {"edit", "gallery", "editTool", "tool0", "tool1", "tool2", "sizeB", "enhanceB", "undoB",
                           "redoB", "doneB", "closeB", "imageSizeText", "dataText"})
        EXPECT_NE(findIdentifier(*edit->view(), id), nullptr) << id;
    EXPECT_EQ(edit->view()->restorationIdentifier(), "edit");

    // The picture keeps its aspect ratio, as large as 76 points above and below and 40 at
    // the sides allow, centred in the picture area.
    const Rect area = edit->gallery()->bounds();
    const Rect scroll = edit->scroll->frame();
    // The 600x400 picture has aspect 1.5, and the fitted scroll frame must keep that ratio.
    EXPECT_NEAR(scroll.width() / scroll.height(), 1.5, 1e-9);
    EXPECT_GE(scroll.minX(), 40 - 1e-9);
    EXPECT_GE(scroll.minY(), 76 - 1e-9);
    EXPECT_LE(scroll.maxX(), area.width() - 40 + 1e-9);
    EXPECT_LE(scroll.maxY(), area.height() - 76 + 1e-9);
    // At least one side must touch its margins. Either the width is the area width minus 80 (40
    // per side) or the height is the area height minus 152 (76 above and below). Example: in a 390
    // by 600 area the width limit gives 310 by 206.67, well under 448, so the width is the side
    // that touches.
    EXPECT_TRUE(std::abs(scroll.width() - (area.width() - 80)) < 1e-9 || std::abs(scroll.height() - (area.height() - 152)) < 1e-9);
    EXPECT_NEAR(scroll.midX(), area.midX(), 1e-9);
    EXPECT_NEAR(scroll.midY(), area.midY(), 1e-9);
    // At zoom 1 the image handle fills the scroll content from the origin, and the image view
    // fills the handle.
    expectNear(edit->imageHandle->frame(), {0, 0, scroll.width(), scroll.height()});
    EXPECT_EQ(edit->imageView->frame(), edit->imageHandle->bounds());
    EXPECT_EQ(edit->scroll->maximumZoomScale(), 5.0);
    EXPECT_FALSE(edit->scroll->clipsToBounds());
    EXPECT_FALSE(edit->scroll->showsVerticalScrollIndicator);
    EXPECT_TRUE(edit->imageView->image().isSameAs(picture));

    // The brush covers the area and its crop covers the picture.
    EXPECT_EQ(edit->brushFlow->frame(), area);
    // At zoom 1 the brush crop lies exactly over the picture; the next test covers zoom and
    // scroll.
    expectNear(edit->brushFlow->crop->frame(), scroll);
    EXPECT_EQ(edit->brushFlow->color, Edit::brushColor());

    EXPECT_EQ(edit->imageSizeText()->text(), "600x400");
    EXPECT_EQ(edit->dataText()->text(), *encodedSizeText(picture));
    // The default brush size of 0.5 reads as "Size: 50", as brushSizeTitle(0.5) gives in
    // EditToolsTest.
    EXPECT_EQ(views().sizeB->title(), "Size: 50");
    // Nothing to undo or redo yet.
    for (BlurView* b : {edit->undoB(), edit->redoB()}) {
        // Both buttons start disabled and tinted with the palette's Gray30 until an edit exists.
        EXPECT_FALSE(b->isUserInteractionEnabled());
        EXPECT_EQ(EditLayout::roundIcon(*b)->tintColor(), paletteColor("Gray30"));
    }
}

TEST_F(EditScreenTest, TheZoomedCropFollowsThePictureAfterEveryZoomAndScroll)
{
    open(solid({600, 400}, Color::white()));
    // Worked example: for a scroll frame at (40, 200) sized 310 by 206.67, zoom 2 with offset
    // (100, 50) puts the crop at (-60, 150), sized 620 by 413.33. The crop origin is the frame
    // origin minus the offset, and its size is the frame size times the zoom.
    edit->scroll->setZoomScale(2);
    edit->scroll->setContentOffset({100, 50});
    const Rect scroll = edit->scroll->frame();
    EXPECT_NEAR(edit->brushFlow->crop->frame().x(), scroll.x() - 100, 1e-9);
    EXPECT_NEAR(edit->brushFlow->crop->frame().y(), scroll.y() - 50, 1e-9);
    EXPECT_NEAR(edit->brushFlow->crop->frame().width(), scroll.width() * 2, 1e-9);
    EXPECT_NEAR(edit->brushFlow->crop->frame().height(), scroll.height() * 2, 1e-9);
}

TEST_F(EditScreenTest, LaysOutEveryControlInsideTheWindowAtBothPhoneSizes)
{
    // Two window sizes are tried in turn, and each pass opens a fresh screen. The SCOPED_TRACE
    // labels any failure with the size being tested.
    for (Size size : {Size{390, 844}, Size{320, 568}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        window->setSize(size);
        window->prepareFrame();
        open(solid({400, 900}, Color::white())); // a tall picture uses all the height it gets
        // Choosing the brush makes the size button visible, so its placement is checked too.
        chooseTool(1);
        const Rect bounds{0, 0, size.width, size.height};
        for (const char* id : {"closeB", "undoB", "redoB", "doneB", "imageSizeText", "dataText", "tool0", "tool1",
                               "tool2", "sizeB"}) {
            Rect r = inWindow(*findIdentifier(*edit->view(), id));
            // The intersection equals r only when r lies wholly inside the window bounds.
            EXPECT_EQ(r.intersection(bounds), r) << id << " is clipped";
        }
        const Rect picture = inWindow(*edit->scroll);
        const Rect toolBar = inWindow(*views().toolBox);
        // The casts give the initializer list a single element type, because the views() members
        // are smart pointers of different types.
        for (const View* v : {static_cast<View*>(views().sizeB.get()), static_cast<View*>(views().closeB.get()),
                              static_cast<View*>(views().imageSizeText.get()), views().toolBox.get()})
            EXPECT_FALSE(picture.intersects(inWindow(*v))) << v->restorationIdentifier() << " covers the picture";
        EXPECT_FALSE(inWindow(*views().sizeB).intersects(toolBar));
        // The picture must keep more than a third of the window height, for example more than
        // 189.3 points at 568.
        EXPECT_GT(picture.height(), size.height / 3);
        // Dismissing without animation and settling lets the next pass open its own edit screen.
        root->dismiss(false);
        settle();
    }
}

TEST_F(EditScreenTest, OnlyTheBrushToolPaintsAndShowsTheSizeButton)
{
    // No tool is chosen explicitly here; the first tool comes from the bar's announcement when it
    // is drawn.
    open(solid({600, 400}, Color::white()));
    // The bar announced its first tool when it was first drawn.
    EXPECT_FALSE(edit->brushFlow->enableFlow);
    EXPECT_EQ(edit->scroll->passView, nullptr);
    // With tool 0 the brush flow is off, the scroll view passes no touches on, and the size button
    // is hidden.
    EXPECT_EQ(views().sizeB->alpha(), 0);
    EXPECT_TRUE(views().tools[0]->isChosen());

    chooseTool(1);
    // Choosing the brush both enables the flow and makes brushFlow the scroll view's passView, so
    // touches reach the brush.
    EXPECT_TRUE(edit->brushFlow->enableFlow);
    EXPECT_EQ(edit->scroll->passView, edit->brushFlow);
    EXPECT_EQ(views().sizeB->alpha(), 1);
    EXPECT_TRUE(views().tools[1]->isChosen());
    EXPECT_FALSE(views().tools[0]->isChosen());

    // An announcement without a tool index is not a choice.
    NotificationCenter::defaultCenter().post("stackview.hightlight.editTool", std::any(std::string("1")));
    // One post carries a std::string and the other carries nothing. After both, the brush is still
    // enabled.
    NotificationCenter::defaultCenter().post("stackview.hightlight.editTool");
    EXPECT_TRUE(edit->brushFlow->enableFlow);

    chooseTool(0);
    EXPECT_FALSE(edit->brushFlow->enableFlow);
    EXPECT_EQ(edit->scroll->passView, nullptr);
    EXPECT_EQ(views().sizeB->alpha(), 0);
}

// A 60-point drag at zoom 2 must move the offset by more than 30 and send no request. With the
// brush chosen, the same drag leaves the offset alone and becomes exactly one request.
TEST_F(EditScreenTest, OneFingerPansTheZoomedPictureUnlessTheBrushIsChosen)
{
    open(solid({600, 400}, Color::white()));
    edit->scroll->setZoomScale(2);
    const Point start = edit->scroll->contentOffset();
    const Rect r = inWindow(*edit->scroll);
    drag({r.midX(), r.midY()}, {r.midX() - 60, r.midY()});
    // Lets the work queued by the drag run before the offset is read.
    loop().runUntilIdle();
    EXPECT_GT(edit->scroll->contentOffset().x, start.x + 30);
    EXPECT_EQ(server.requestCount(), 0u);

    chooseTool(1);
    const Point before = edit->scroll->contentOffset();
    drag({r.midX(), r.midY()}, {r.midX() - 60, r.midY()});
    EXPECT_EQ(edit->scroll->contentOffset(), before);
    waitForAnswers();
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(EditScreenTest, TheEnhanceMenuOffersUpscaleOnlyBelow1024Points)
{
    struct Case {
        Size picture;
        std::vector<std::string> entries;
    };
    // The boundary case 1024 wide gets Fix Face only, while 1000 also gets Upscale; EditToolsTest
    // covers more sizes.
    const Case cases[] = {{{1024, 800}, {"Fix Face"}}, {{1000, 800}, {"Fix Face", "Upscale"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width));
        open(solid(c.picture, Color::white()));
        chooseTool(2);
        // The enhance tool opens an EditDrop anchored to the enhance button instead of painting,
        // so the brush flow stays off.
        auto menu = overlay<EditDrop>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->strings, c.entries);
        EXPECT_EQ(menu->view.lock().get(), edit->enhanceB());
        EXPECT_FALSE(edit->brushFlow->enableFlow);
        // Closing it without a choice runs nothing.
        tap({5, 5});
        // A tap at (5, 5), outside the menu, closes it; settling lets it leave before it is looked
        // up again.
        settle();
        EXPECT_FALSE(overlay<EditDrop>());
        EXPECT_EQ(server.requestCount(), 0u);
        root->dismiss(false);
        settle();
    }
}

TEST_F(EditScreenTest, TheSizeSliderSetsTheBrushSizeTitleAndPreview)
{
    open(solid({600, 400}, Color::white()));
    chooseTool(1);
    tapCenter(*views().sizeB);
    auto slider = overlay<SliderView>();
    ASSERT_TRUE(slider);
    // isHoz false means the slider stands upright. Its frame ends 10 points above the size button
    // and is 200 tall, and its percent starts at the default size of 0.5.
    EXPECT_FALSE(slider->isHoz);
    // Upright, 150 long, its lower end 10 points above the button.
    const Rect sliderFrame = inWindow(*slider);
    const Rect button = inWindow(*views().sizeB);
    EXPECT_NEAR(sliderFrame.maxY(), button.minY() - 10, 1e-6);
    EXPECT_NEAR(sliderFrame.height(), 200, 1e-6);
    EXPECT_DOUBLE_EQ(slider->percent, 0.5);

    // Drag the knob upwards (the slider stands upright, so up is more).
    const Point knob = slider->drager->convert(slider->drager->bounds().center(), nullptr);
    // Touch id 3 starts on the knob centre and moves up 8 points every 0.02 s, eight times, for 64
    // points in all.
    window->touchDispatcher().began({{3, knob}});
    for (int i = 1; i <= 8; ++i) {
        loop().advance(0.02);
        window->touchDispatcher().moved({{3, {knob.x, knob.y - 8.0 * i}}});
    }
    loop().advance(0.3);
    // The size is read from model.openEditValue, the value the screen writes back and reopens
    // with, as the end of this test shows.
    const double size = model.openEditValue->brushValue.size;
    EXPECT_GT(size, 0.6);
    EXPECT_LT(size, 1.0);
    EXPECT_EQ(views().sizeB->title(), edit::brushSizeTitle(size));
    // While the knob is held, the preview circle shows. Its diameter comes from
    // BrushFlow::diameter and its corner radius is half that, so it is round.
    EXPECT_EQ(edit->sizePreview->alpha(), 1);
    const double d = BrushFlow::diameter(size);
    const Rect preview = edit->sizePreview->frame();
    EXPECT_NEAR(preview.width(), d, 1e-9);
    EXPECT_NEAR(preview.height(), d, 1e-9);
    EXPECT_NEAR(edit->sizePreview->layer().cornerRadius(), d / 2, 1e-9);
    // The preview is centred 60 points right of the size button's right edge and 100 points above
    // its top.
    EXPECT_NEAR(preview.midX(), views().sizeB->frame().maxX() + 60, 1e-9);
    EXPECT_NEAR(preview.midY(), views().sizeB->frame().minY() - 100, 1e-9);
    // The brush paints at the new size.
    EXPECT_DOUBLE_EQ(edit->brushFlow->currentStrokeWidth(), d);

    // Ending the touch and waiting 0.3 s fades the preview back to alpha 0.
    window->touchDispatcher().ended({{3, {knob.x, knob.y - 64}}});
    settle(0.3);
    EXPECT_EQ(edit->sizePreview->alpha(), 0);

    // The size stays for the next edit screen of the run.
    root->dismiss(false);
    // The edit screen is closed, then reopened on a new picture.
    settle();
    open(solid({600, 400}, Color::white()));
    EXPECT_EQ(views().sizeB->title(), edit::brushSizeTitle(size));
}

TEST_F(EditScreenTest, DoneHandsTheShownPictureBackAndCloseDoesNot)
{
    Picture opening = solid({200, 150}, Color::white());
    // The result's image list is seeded with the opening picture, so Done's replacement of it can
    // be seen.
    model.openImageValue->images = {opening};
    open(opening);
    chooseTool(1);
    stroke();
    waitForAnswers();
    // The answered stroke has produced an entry in imagesEdit.
    ASSERT_FALSE(model.edit->imagesEdit.empty());
    Picture shown = *edit->shownPicture();

    // Done writes the shown picture into images[0], posts only "edit.done", then dismisses the
    // screen.
    tapCenter(*views().doneB);
    EXPECT_EQ(posted, (std::vector<std::string>{"edit.done"}));
    ASSERT_EQ(model.openImageValue->images.size(), 1u);
    ASSERT_TRUE(model.openImageValue->images[0]);
    EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(shown));
    // The loop runs and a frame is prepared so the dismissal has finished before the presented
    // controller is checked.
    loop().runUntilIdle();
    window->prepareFrame();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(model.edit->imagesEdit.empty()) << "leaving empties the edit list";
    EXPECT_EQ(loader->superview(), nullptr) << "the overlay faded out after the dismissal";

    // Close: nothing posted, the result keeps its picture, the list is emptied too.
    posted.clear();
    // The image list is restored before the Close case, so it can be shown that Close leaves the
    // picture untouched.
    model.openImageValue->images = {opening};
    open(opening);
    chooseTool(1);
    stroke();
    waitForAnswers();
    tapCenter(*views().closeB);
    loop().runUntilIdle();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(model.openImageValue->images[0]->isSameAs(opening));
    EXPECT_TRUE(model.edit->imagesEdit.empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(EditScreenTest, WithoutAPictureNothingIsPlacedAndNoToolRuns)
{
    // With no picture the scroll and brush views are still added to the gallery, but at zero size
    // and with no size text.
    open(std::nullopt);
    EXPECT_EQ(edit->scroll->superview(), edit->gallery());
    EXPECT_EQ(edit->brushFlow->superview(), edit->gallery());
    EXPECT_EQ(edit->scroll->frame().size, (Size{0, 0}));
    EXPECT_EQ(edit->imageSizeText()->text(), "");
    chooseTool(2);
    EXPECT_FALSE(overlay<EditDrop>());
    // Calling the tool entry points directly still sends nothing, and the pending request count
    // stays 0.
    edit->brushDidFinish(makePath(BezierPath::capsule(Point{10, 10}, Point{50, 10}, 20)));
    edit->upscale();
    edit->fixFace();
    loop().runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(edit->pendingRequests(), 0);
}

} // namespace
} // namespace qm
