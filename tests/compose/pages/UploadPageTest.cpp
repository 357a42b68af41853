/*
 * Tests DiscoverUpload. Two plain tests check its static size and percentage helpers, and the
 * fixture tests drive the page with fake system services whose picture picker answers from a
 * queue. SetUp installs the fakes and a discover value over an empty catalogue; TearDown drops the
 * page before it resets the shared services. chooseWith queues the picker's answer, taps the
 * upload button and waits past the button's flash, while showsPicture and showsEmpty tell the
 * page's two states apart by the alphas of its uploaded and empty views. A Counter tallies the
 * posts of the discover input image note.
 */
#include "compose/editing/InputPicture.h"
#include "compose/pages/DiscoverUpload.h"
#include "library/store/PictureSettings.h"
#include "platform/views/AlertController.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/window/SystemServices.h"
#include "tests/compose/pages/PageFixture.h"
#include "ui/menus/AlertView.h"

#include <fstream>

namespace qm {
namespace {

class UploadPageTest : public test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        fakes = SystemServices::shared().installFakes();
        discover = test::makeDiscover("{}", *artwork);
    }
    void TearDown() override
    {
        // The page is released first, so it is gone before the shared services it was given are
        // reset.
        page.reset();
        SystemServices::shared().reset();
        PageFixture::TearDown();
    }
    void openPage()
    {
        page = std::make_shared<DiscoverUpload>(discover, SystemServices::shared(), PartialConvolution::shared());
        open(page);
    }
    auto& layout() { return dynamic_cast<DiscoverUploadLayout&>(*page->view()); }
    // A JPEG file of that many pixels.
    std::filesystem::path pictureFile(Size size, const std::string& name)
    {
        Picture p = Picture::draw(size, 1, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.8, 0.3, 0.2);
            cairo_paint(cr);
        });
        auto path = files.path() / name;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; a failed write is still recorded.
        EXPECT_TRUE(p.writeJPEG(path, 80).ok());
        return path;
    }
    // Taps "Choose a picture" with the picker answering `file` (nothing: cancelled).
    void chooseWith(std::optional<std::filesystem::path> file)
    {
        // The answer is queued before the tap so the picker has it ready when the tap asks.
        fakes.picturePicker->enqueueScriptedAnswer(std::move(file));
        tapView(*layout().uploadB);
        // Past the button's press flash, during which it takes no touches.
        settle(kPastFlash);
    }
    static constexpr double kPastFlash = 0.5;
    // Past an alert's closing animation.
    static constexpr double kPastAlert = 1.0;
    // Both alphas must be exact, so a state caught halfway through a fade matches neither helper.
    bool showsPicture() { return layout().uploaded->alpha() == 1 && layout().empty->alpha() == 0; }
    bool showsEmpty() { return layout().uploaded->alpha() == 0 && layout().empty->alpha() == 1; }

    test::TempDir files;
    std::unique_ptr<Artwork> artwork = std::make_unique<Artwork>(files.path());
    FakeSystemServices fakes;
    std::shared_ptr<DiscoverValue> discover;
    std::shared_ptr<DiscoverUpload> page;
    test::Counter posted{notes::discoverInputImage};
};

TEST(UploadSize, TheShorterSideBecomes600)
{
    struct Case {
        Size picked, stored;
    } cases[] = {
        {{3000, 2000}, {900, 600}}, {{1000, 4000}, {600, 2400}}, {{600, 600}, {600, 600}},
        {{300, 200}, {900, 600}},   {{0, 200}, {0, 0}},          {{700, 1000}, {600, 1000 * 600.0 / 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiscoverUpload::storedSize(c.picked), c.stored) << c.picked.width << " x " << c.picked.height;
}

TEST(UploadSize, StrengthShowsAsATruncatedPercentage)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.5, "50%"}, {0.29, "29%"}, {0.999, "99%"}, {1, "100%"}, {0, "0%"}, {0.057, "5%"}};
    for (const auto& c : cases)
        EXPECT_EQ(DiscoverUpload::percentText(c.value), c.text) << c.value;
}

TEST_F(UploadPageTest, APickedPictureIsStoredWithItsShorterSideAt600)
{
    openPage();
    EXPECT_EQ(page->view()->restorationIdentifier(), "upload");
    EXPECT_TRUE(showsEmpty());

    chooseWith(pictureFile({3000, 2000}, "wide.jpg"));
    // No answer left in the queue shows that the tap reached the picker.
    EXPECT_EQ(fakes.picturePicker->pendingScriptedAnswers(), 0u) << "the picker was asked";
    ASSERT_TRUE(discover->value->imageInput.has_value());
    EXPECT_EQ(discover->value->imageInput->size(), (Size{900, 600}));
    EXPECT_EQ(discover->value->imageInput->pixelWidth(), 900);
    EXPECT_EQ(discover->value->imageInput->pixelHeight(), 600);
    EXPECT_EQ(posted.count, 1);
    EXPECT_TRUE(showsPicture());
    EXPECT_TRUE(page->imageView()->image().isSameAs(*discover->value->imageInput));
    const Size shown = page->imageView()->frame().size;
    // The shown frame keeps the stored picture's 3:2 shape.
    EXPECT_NEAR(shown.width / shown.height, 1.5, 1e-9);

    // A tap on the picture picks again.
    fakes.picturePicker->enqueueScriptedAnswer(pictureFile({1000, 4000}, "tall.jpg"));
    tapView(*page->imageView());
    settle(kPastFlash);
    EXPECT_EQ(discover->value->imageInput->size(), (Size{600, 2400}));
    EXPECT_EQ(posted.count, 2);
    const Size tall = page->imageView()->frame().size;
    EXPECT_NEAR(tall.height / tall.width, 4.0, 1e-9);
    // A 1:4 picture is limited by height and fills the preview's height.
    EXPECT_NEAR(tall.height, page->imagePreview()->bounds().size.height, 1e-9);
}

TEST_F(UploadPageTest, APictureThatCarriesSettingsOffersToUseThem)
{
    auto made = std::make_shared<DiscoverValue::Value>();
    made->setPrompt("a lantern in fog");
    made->step = 44;
    made->seedNumber = 9001;
    made->imageStrength = 0.3;
    const auto carrying = files.path() / "carrying.jpg";
    Picture p = Picture::draw({800, 600}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    // The picture is written with metadata built from `made`, so picking it offers those settings.
    ASSERT_TRUE(writePicture(p, carrying, ImageFormat::jpeg, savedPictureMetadata(*made, false)));

    openPage();
    auto alertShown = [&] { return dynamic_cast<AlertController*>(page->presentedViewController()); };
    // Declined: the picture is the input, the settings stay as they were.
    chooseWith(carrying);
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(alertShown()->title(), "This picture carries its settings");
    // The first action declines and the last one accepts.
    alertShown()->performAction(*alertShown()->actions().front());
    settle(kPastAlert);
    // Declining keeps the picture but leaves the prompt at its empty starting value.
    EXPECT_EQ(discover->value->prompt(), "");
    EXPECT_TRUE(discover->value->imageInput.has_value());

    chooseWith(carrying);
    ASSERT_TRUE(alertShown());
    auto use = alertShown()->actions().back();
    EXPECT_EQ(use->title(), "Use its settings");
    alertShown()->performAction(*use);
    settle(kPastAlert);
    EXPECT_EQ(discover->value->prompt(), "a lantern in fog");
    EXPECT_EQ(discover->value->step, 44);
    EXPECT_EQ(discover->value->seedNumber, 9001);
    EXPECT_DOUBLE_EQ(discover->value->imageStrength, 0.3);
    ASSERT_TRUE(discover->value->imageInput.has_value());
    EXPECT_EQ(discover->value->imageInput->size(), (Size{800, 600})) << "the picked picture stays the input";
    // Accepting also updates the strength label, 0.3 showing as 30%.
    EXPECT_EQ(layout().strengthText->text(), "30%");

    // A picture without settings asks nothing.
    chooseWith(pictureFile({700, 700}, "plain.jpg"));
    EXPECT_FALSE(alertShown());
}

TEST_F(UploadPageTest, ACancelledOrUnreadablePickChangesNothing)
{
    openPage();
    // No path stands for a cancelled picker.
    chooseWith(std::nullopt);
    EXPECT_FALSE(discover->value->imageInput.has_value());
    EXPECT_EQ(posted.count, 0);
    EXPECT_TRUE(showsEmpty());

    auto text = files.path() / "notes.jpg";
    // A file with a .jpg name but text inside, which cannot be read as a picture.
    std::ofstream(text) << "not a picture";
    chooseWith(text);
    EXPECT_FALSE(discover->value->imageInput.has_value());
    EXPECT_EQ(posted.count, 0);
    // The dialog is gone, so a toast says why.
    bool toast = false;
    // The picker's dialog is gone by now, so the reason is looked for as an AlertView among the
    // page's subviews.
    for (const auto& child : page->view()->subviews())
        if (auto* alert = dynamic_cast<AlertView*>(child.get()))
            toast = alert->content->text() == DiscoverUpload::kUnreadableMessage;
    EXPECT_TRUE(toast);
}

TEST_F(UploadPageTest, RemoveClearsTheInputPicture)
{
    openPage();
    chooseWith(pictureFile({800, 600}, "small.jpg"));
    ASSERT_TRUE(discover->value->imageInput.has_value());
    tapView(*layout().removeInputB);
    settle(kPastFlash);
    EXPECT_FALSE(discover->value->imageInput.has_value());
    // Two posts: one for the pick and one for the removal.
    EXPECT_EQ(posted.count, 2);
    EXPECT_TRUE(showsEmpty());
}

TEST_F(UploadPageTest, APictureChosenEarlierShowsAtOnce)
{
    discover->value->imageInput = Picture::draw({900, 600}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    openPage();
    EXPECT_TRUE(showsPicture());
    // A 900 by 600 picture already has its shorter side at 600, so the page shows that same
    // picture.
    EXPECT_TRUE(page->imageView()->image().isSameAs(*discover->value->imageInput)) << "already 600: kept as it is";
}

TEST_F(UploadPageTest, APictureTakenElsewhereWhileOpenShowsAtOnce)
{
    openPage();
    ASSERT_TRUE(showsEmpty());
    // As a paste or a drop takes it, with the page open.
    Picture wide = Picture::draw({1200, 900}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    // Takes the picture from outside the page, as a paste or drop would; 1200×900 is scaled by
    // 600/900 to 800×600.
    auto stored = takeInputPicture(*discover->value, wide, PartialConvolution::shared());
    ASSERT_TRUE(stored);
    settle(kPastFlash);
    EXPECT_TRUE(showsPicture());
    EXPECT_TRUE(page->imageView()->image().isSameAs(*stored));
    EXPECT_EQ(stored->size(), (Size{800, 600}));
}

TEST_F(UploadPageTest, TheStrengthSliderSetsTheImageStrength)
{
    discover->value->imageStrength = 0.3;
    openPage();
    EXPECT_DOUBLE_EQ(page->slider()->value(), 0.3);
    EXPECT_EQ(page->strengthText()->text(), "30%");

    SliderGradient& slider = *page->slider();
    // The thumb's center is converted to window coordinates (nullptr) for the drag.
    const Point thumb = slider.convert(slider.thumb->frame().center(), nullptr);
    // Dragging 30 points past the slider's right edge clamps the value at 1.0.
    drag(thumb, {inWindow(slider).maxX() + 30, thumb.y}, 0.3, 10);
    EXPECT_DOUBLE_EQ(discover->value->imageStrength, 1.0);
    EXPECT_EQ(page->strengthText()->text(), "100%");
    drag(slider.convert(slider.thumb->frame().center(), nullptr),
         slider.convert(slider.thumb->frame().center(), nullptr) - Point{slider.freeWidth() / 4, 0}, 0.3, 10);
    EXPECT_NEAR(discover->value->imageStrength, 0.75, 1e-9);
    EXPECT_EQ(page->strengthText()->text(), DiscoverUpload::percentText(discover->value->imageStrength));
}

} // namespace
} // namespace qm
