/*
 * Tests the sample viewer as the discover grid opens it: presented in its own navigation container
 * over the fixture's host, then driven by taps, key chords and the simulated clock. The cases
 * cover a fade-in without a flight, a missing picture, copying the prompt, saving one temporary
 * JPEG per picture to the library or through a share sheet, the permission alert for a denied
 * library, and the fly-in from the grid card and back. The temporary files are checked both to
 * exist while a save waits and to be gone afterwards.
 */
#include "platform/graphics/PictureMetadata.h"
#include "platform/views/KeyChord.h"
#include "results/viewer/OpenSample.h"
#include "results/viewer/OpenerLayout.h"

#include "tests/results/ResultsFixture.h"

namespace qm::test {
namespace {
namespace fs = std::filesystem;

class ViewerTest : public ResultsTest {
protected:
    // A sample opened as the discover grid opens one: in its container, over the host.
    std::shared_ptr<OpenSample> openSample(std::vector<std::optional<Picture>> pictures, bool flyIn = false)
    {
        auto value = std::make_shared<OpenImageValue>();
        value->images = std::move(pictures);
        value->frame = {20, 300, 100, 80};
        value->keywords = "a cathedral of glass";
        // isAnimate chooses a flight from frame; without it the viewer fades in instead.
        value->isAnimate = flyIn;
        // The viewer takes what it shows from the shared model value, so the value is set before
        // the viewer is made and presented.
        model.openImageValue = value;
        auto sample = std::make_shared<OpenSample>(context());
        container = std::make_shared<NavigationController>(sample);
        container->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
        host->present(container, false);
        // Laying out one frame lets tests read frames and layer values right after opening.
        window->prepareFrame();
        return sample;
    }

    // Saving writes SampleN.jpeg, where N is the picture's index, into the home's app folder.
    // Tests use this path to see the files made and removed.
    fs::path sampleFile(int i) const { return home.path() / "app" / ("Sample" + std::to_string(i) + ".jpeg"); }

    // Kept so that alerts and the rating pop-up presented from the viewer can be looked up on it.
    std::shared_ptr<NavigationController> container;
};

TEST_F(ViewerTest, ASampleThatDoesNotFlyInFadesInFittedAndCentred)
{
    auto sample = openSample({edgePicture(600, 300)});
    OpenerLayout& layout = *sample->layout();
    EXPECT_EQ(layout.restorationIdentifier(), "sample");
    EXPECT_EQ(sample->previousImage().alpha(), 0) << "the transition picture is never seen";
    EXPECT_EQ(layout.otherView->alpha(), 1) << "model value, fading in";
    EXPECT_LT(std::get<double>(*layout.otherView->layer().presentationValue("opacity")), 0.2);

    // A 600x300 picture is fitted by width, so its height is half the preview area's width, and it
    // is centred vertically.
    Rect area = layout.previewView->bounds();
    Rect fitted = sample->scroll().frame();
    EXPECT_NEAR(fitted.width(), area.width(), 0.01) << "a wide picture takes the whole width";
    EXPECT_NEAR(fitted.height(), area.width() / 2, 0.01);
    EXPECT_NEAR(fitted.midY(), area.midY(), 0.01);
    EXPECT_EQ(sample->imageView().frame().origin, (Point{0, 0}));
    EXPECT_EQ(sample->imageView().frame().size, fitted.size);
    EXPECT_DOUBLE_EQ(sample->scroll().maximumZoomScale(), Opener::kMaximumZoom);

    // The size and data texts are checked only once the fade is over.
    step(Opener::kFadeDuration + 0.01);
    EXPECT_EQ(sample->imageView().alpha(), 1);
    EXPECT_EQ(layout.imageSizeText->text(), "600x300");
    EXPECT_EQ(layout.dataText->text(), *encodedSizeText(edgePicture(600, 300)));
}

TEST_F(ViewerTest, TheViewerWithoutAPictureReadsZeroAndLaysNothingOut)
{
    auto sample = openSample({std::nullopt});
    step(Opener::kFadeDuration + 0.01);
    EXPECT_EQ(sample->layout()->imageSizeText->text(), "0x0");
    EXPECT_EQ(sample->layout()->dataText->text(), "");
    EXPECT_EQ(sample->scroll().frame().size, (Size{0, 0}));
}

TEST_F(ViewerTest, ThePromptIsCopiedFromItsButtonAndByATapOnIt)
{
    auto sample = openSample({edgePicture(300, 300)});
    step(Opener::kFadeDuration + 0.01);
    // The pasteboard is cleared before each control, so the prompt label must copy on its own and
    // not pass on the button's earlier copy.
    for (View* control : {static_cast<View*>(sample->layout()->copyB.get()), static_cast<View*>(sample->layout()->keywordsText.get())}) {
        fakes.pasteboard->clear();
        tap(*control);
        EXPECT_EQ(fakes.pasteboard->string(), "a cathedral of glass");
        EXPECT_EQ(toasts(*sample->view()).back(), "Copied to clipboard!");
    }
}

TEST_F(ViewerTest, TwoPicturesSaveAsTwoFilesEachWithItsOwnAlert)
{
    auto sample = openSample({edgePicture(300, 300), edgePicture(200, 100)});
    step(Opener::kFadeDuration + 0.01);
    tap(*sample->layout()->saveB);
    step(ViewController::kPresentDuration + 0.01);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Save Image");
    EXPECT_EQ(actionTitles(*shownAlert()), (std::vector<std::string>{"Save to Library", "Save to...", "Cancel"}));
    // Both temporary files exist as soon as the save choice is offered, before any choice; the
    // second decodes to its own 200x100 size.
    ASSERT_TRUE(fs::exists(sampleFile(0)));
    ASSERT_TRUE(fs::exists(sampleFile(1)));
    EXPECT_EQ(Picture::decodeFile(sampleFile(1))->size(), (Size{200, 100}));

    ASSERT_TRUE(choose("Save to Library"));
    step(ViewController::kPresentDuration + 0.01);
    // Both files go to the library in picture order, and then one Saved alert follows for each.
    EXPECT_EQ(fakes.photoLibrary->added, (std::vector<fs::path>{sampleFile(0), sampleFile(1)}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(shownAlert()->title(), "Saved");
        EXPECT_EQ(shownAlert()->message(), "Image is saved to your destination");
        // Each Saved alert sits directly on the container, with no rating pop-up in front while
        // more alerts are still to come.
        EXPECT_EQ(container->presentedViewController(), shownAlert()) << "no rating while results wait";
        ASSERT_TRUE(choose("OK"));
        step(ViewController::kPresentDuration + 0.01);
    }
    EXPECT_FALSE(fs::exists(sampleFile(0))) << "the temporary files go once saved";
    EXPECT_FALSE(fs::exists(sampleFile(1)));
    // Confirmed: the review is asked for, once.
    EXPECT_NE(dynamic_cast<RatingViewController*>(container->presentedViewController()), nullptr);
}

TEST_F(ViewerTest, ALibraryThatCannotBeWrittenAsksForPermissionAndShowsWhere)
{
    // A denied library leads to the permission alert in place of any save.
    fakes.photoLibrary->authorization = PhotoAuthorization::denied;
    auto sample = openSample({edgePicture(300, 300)});
    step(Opener::kFadeDuration + 0.01);
    tap(*sample->layout()->saveB);
    step(ViewController::kPresentDuration + 0.01);
    ASSERT_TRUE(choose("Save to Library"));
    step(ViewController::kPresentDuration + 0.01);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Access Permission Required");
    EXPECT_EQ(shownAlert()->message(), "Please change the photo access permission in Settings to Add Photo Only");
    EXPECT_EQ(actionTitles(*shownAlert()), (std::vector<std::string>{"Cancel", "Change Permission"}));
    EXPECT_TRUE(fakes.photoLibrary->added.empty());
    ASSERT_TRUE(choose("Change Permission"));
    // Change Permission opens the photo library's folder through the URL opener.
    EXPECT_EQ(fakes.urlOpener->foldersOpened, std::vector<fs::path>{*fakes.photoLibrary->folder});
    // The temporary file is removed even though nothing was saved.
    EXPECT_FALSE(fs::exists(sampleFile(0)));
}

TEST_F(ViewerTest, SaveToSaysWhetherTheDialogCompletedAndThenRemovesItsFiles)
{
    auto sample = openSample({edgePicture(300, 300)});
    step(Opener::kFadeDuration + 0.01);
    // Runs once with the share sheet cancelled and once completed; either way the file is shared
    // and then removed, and only a completed share leads on to the review.
    for (bool completes : {false, true}) {
        SCOPED_TRACE(completes);
        fakes.shareSheet->completes = completes;
        tap(*sample->layout()->saveB);
        step(ViewController::kPresentDuration + 0.01);
        ASSERT_TRUE(choose("Save to..."));
        step(ViewController::kPresentDuration + 0.01);
        ASSERT_FALSE(fakes.shareSheet->shared.empty());
        EXPECT_EQ(fakes.shareSheet->shared.back(), std::vector<fs::path>{sampleFile(0)});
        EXPECT_FALSE(fs::exists(sampleFile(0)));
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(shownAlert()->title(), completes ? "Saved" : "Error");
        EXPECT_EQ(shownAlert()->message(), completes ? "Image is saved to your destination" : "Cannot save image");
        ASSERT_TRUE(choose("OK"));
        step(ViewController::kPresentDuration + 0.01);
        // A failure leads nowhere; a success asks for the review.
        EXPECT_EQ(dynamic_cast<RatingViewController*>(container->presentedViewController()) != nullptr, completes);
    }
}

TEST_F(ViewerTest, AFlyInStartsOnTheCardAndTheCloseFliesBackThenResets)
{
    // These are what the close resets: the shared keywords go back to this live prompt, and
    // isQuick, cleared here, is set again.
    settings().setPrompt("the live prompt");
    settings().isQuick = false;
    auto sample = openSample({edgePicture(300, 300)}, true);
    // What shows as the flight begins: the picture on the card.
    step(0.001);
    // The transition picture's presented position, converted to window coordinates, is the card's
    // centre: origin 20,300 plus half of 100x80 gives 70,340.
    auto shownCenter = std::get<Point>(*sample->previousImage().layer().presentationValue("position"));
    Point start = sample->layout()->previewView->convert(shownCenter, nullptr);
    EXPECT_NEAR(start.x, 20 + 50, 1);
    EXPECT_NEAR(start.y, 300 + 40, 1);
    EXPECT_FALSE(sample->layout()->otherView->isUserInteractionEnabled()) << "no touches during the flight";
    step(Opener::kFlyDuration + 0.01);
    EXPECT_EQ(sample->imageView().alpha(), 1);
    EXPECT_EQ(sample->previousImage().alpha(), 0);
    EXPECT_TRUE(sample->layout()->otherView->isUserInteractionEnabled());

    tap(*sample->layout()->closeB);
    // The close flies back and then waits kDismissDelay before dismissing, so both must pass
    // before the viewer is gone.
    step(Opener::kFlyDuration + Opener::kDismissDelay + 0.05);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_TRUE(shared().images.empty());
    EXPECT_EQ(shared().keywords, "the live prompt");
    EXPECT_TRUE(settings().isQuick);
}

TEST_F(ViewerTest, KeysCopyTheSampleWithoutSettingsAndItsPromptAndEscapeClosesOnceTheFlightIsOver)
{
    auto sample = openSample({edgePicture(300, 200)}, true);
    step(0.001);
    // Unlike ResultShortcutsTest's press, this one lays out no frame after the key.
    auto press = [&](const char* chord) { return window->dispatchKeyCommand(keyChord(chord)); };
    // During the flight the close button takes no touches, and Escape does nothing either.
    EXPECT_TRUE(press("Escape"));
    step(Opener::kFlyDuration + 0.01);
    EXPECT_NE(host->presentedViewController(), nullptr);

    EXPECT_TRUE(press("Ctrl+C"));
    auto png = fakes.pasteboard->image();
    ASSERT_TRUE(png);
    auto copied = Picture::decode(*png, 1.0);
    ASSERT_TRUE(copied);
    // The copy is a PNG of the picture at its own 300x200 size.
    EXPECT_EQ(copied->size(), (Size{300, 200}));
    EXPECT_TRUE(readPictureMetadata(*png).empty()) << "a sample's settings are not known";
    EXPECT_EQ(toasts(*sample->view()).back(), "Copied to clipboard!");

    EXPECT_TRUE(press("Ctrl+Shift+C"));
    EXPECT_EQ(fakes.pasteboard->string(), "a cathedral of glass");

    EXPECT_TRUE(press("Escape"));
    step(Opener::kFlyDuration + Opener::kDismissDelay + 0.05);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

} // namespace
} // namespace qm::test
