// The advanced settings' keyboard: Ctrl+Enter does what Continue (or Apply) does, and
// Ctrl+V with a picture on the clipboard makes it the input picture as the upload page's
// picking does.

#include "tests/compose/advanced/AdvancedFixture.h"

#include "app/Notifications.h"
#include "compose/editing/InputPicture.h"
#include "library/store/PictureSettings.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureMetadata.h"
#include "platform/views/AlertController.h"

namespace qm::test {
namespace {

// Adds to the fixture a key sender, a PNG maker, an alert lookup and a count of discoverInputImage
// posts.
class AdvancedKeyboardTest : public AdvancedTest {
protected:
    // Returns whether the host took the chord, after settling so its effects are in place for the
    // checks.
    bool key(const std::string& chord)
    {
        const bool handled = host->onKey(chord);
        settle();
        return handled;
    }
    // Encodes a filled picture as PNG with optional metadata; a failed encoding fails the test and
    // yields no bytes.
    static std::vector<std::uint8_t> png(Size size, const PictureMetadata& metadata = {})
    {
        Picture p = Picture::draw(size, 1, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.9);
            cairo_paint(cr);
        });
        auto bytes = encodePicture(p, ImageFormat::png, metadata);
        EXPECT_TRUE(bytes.ok());
        return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
    }
    // Null when nothing, or something other than an alert, is presented over the screen.
    AlertController* alertShown() const { return dynamic_cast<AlertController*>(screen->presentedViewController()); }

    int inputPosts = 0;
    // Observed from the fixture's construction, so every post during a test is counted.
    NotificationCenter::Token inputToken = notes::observe(notes::discoverInputImage, [this] { ++inputPosts; });
};

TEST_F(AdvancedKeyboardTest, CtrlEnterContinuesWithContinuesGuard)
{
    openPushed();
    // Ctrl+Enter is reported handled even when the empty-prompt guard refuses the run.
    EXPECT_TRUE(key("Ctrl+Enter"));
    EXPECT_TRUE(findText(std::string(DiscoverAdvanced::kEmptyPromptMessage)));
    EXPECT_TRUE(calls->opened.empty());

    value().setPrompt("a fox");
    settle();
    EXPECT_TRUE(key("Ctrl+Enter"));
    ASSERT_EQ(calls->opened.size(), 1u);
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
    EXPECT_FALSE(value().isQuick);
    EXPECT_TRUE(model->openImageValue->isGen);
}

TEST_F(AdvancedKeyboardTest, PresentedOverAResultCtrlEnterApplies)
{
    value().setPrompt("a fox");
    openPresented();
    int applies = 0;
    auto token = notes::observe(notes::applyGenerate, [&] { ++applies; });
    EXPECT_TRUE(key("Ctrl+Enter"));
    settle(1);
    EXPECT_EQ(applies, 1);
    // Apply dismisses the presented screen as well as posting applyGenerate once.
    EXPECT_FALSE(base->presentedViewController());
}

TEST_F(AdvancedKeyboardTest, APastedPictureBecomesTheInputAtThePickedSize)
{
    openPushed();
    EXPECT_FALSE(key("Ctrl+V")) << "an empty clipboard leaves the key alone";

    fakes.pasteboard->setImage(png({1200, 900}));
    EXPECT_TRUE(key("Ctrl+V"));
    ASSERT_TRUE(value().imageInput.has_value());
    // The 1200 by 900 picture arrives as 800 by 600, keeping its 4:3 shape.
    EXPECT_EQ(value().imageInput->size(), (Size{800, 600}));
    EXPECT_EQ(inputPosts, 1);
    EXPECT_EQ(screen->imageInput()->image().size(), (Size{800, 600})) << "the row shows it";
    EXPECT_FALSE(alertShown()) << "a picture without settings asks nothing";

    // A damaged picture is refused with a reason and changes nothing.
    auto damaged = png({300, 300});
    // Halving the encoded bytes leaves data that does not decode.
    damaged.resize(damaged.size() / 2);
    fakes.pasteboard->setImage(damaged);
    EXPECT_TRUE(key("Ctrl+V"));
    EXPECT_TRUE(findText(std::string(kNotAPictureMessage)));
    EXPECT_EQ(value().imageInput->size(), (Size{800, 600}));
    // The refused paste posts nothing.
    EXPECT_EQ(inputPosts, 1);

    // Text on the clipboard with the prompt focused is the input's paste, not a picture.
    fakes.pasteboard->setString("misty");
    tapView(*layout().promptBox->input);
    ASSERT_TRUE(layout().promptBox->input->isFirstResponder());
    // The chord is still handled, but by the focused input as a text paste.
    EXPECT_TRUE(key("Ctrl+V"));
    EXPECT_EQ(value().prompt(), "misty");
    EXPECT_EQ(inputPosts, 1);
}

TEST_F(AdvancedKeyboardTest, APastedPictureThatCarriesSettingsOffersThem)
{
    openPushed();
    auto made = std::make_shared<DiscoverValue::Value>();
    made->setPrompt("a lantern in fog");
    made->step = 44;
    made->promptStrength = 12;
    // The metadata carries the made settings, so the picture brings a prompt, 44 steps and a
    // strength of 12.
    fakes.pasteboard->setImage(png({600, 900}, savedPictureMetadata(*made, false)));
    settle();
    // The prompt starts empty, so any later prompt came from the picture.
    ASSERT_EQ(value().prompt(), "");

    EXPECT_TRUE(key("Ctrl+V"));
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(alertShown()->title(), kCarriedSettingsTitle);
    // Escape is the alert's: it declines, and the screen below does not act.
    EXPECT_TRUE(key("Escape"));
    settle(1);
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(value().prompt(), "");

    EXPECT_TRUE(key("Ctrl+V"));
    ASSERT_TRUE(alertShown());
    // While the alert is up Ctrl+Enter is not taken.
    EXPECT_FALSE(key("Ctrl+Enter")) << "nothing starts under the alert";
    // The last action is the one that takes the carried settings.
    alertShown()->performAction(*alertShown()->actions().back());
    settle(1);
    EXPECT_EQ(value().prompt(), "a lantern in fog");
    EXPECT_EQ(value().step, 44);
    EXPECT_EQ(layout().stepsRow->valueLabel->text(), "44");
    EXPECT_EQ(layout().promptStrengthRow->valueLabel->text(), "12");
    EXPECT_EQ(layout().promptBox->input->text(), "a lantern in fog") << "the prompt box follows";
    // A 600 by 900 picture is kept at its own size, unlike the 1200 by 900 one.
    EXPECT_EQ(value().imageInput->size(), (Size{600, 900})) << "the pasted picture stays the input";
    EXPECT_TRUE(calls->opened.empty());
}

} // namespace
} // namespace qm::test
