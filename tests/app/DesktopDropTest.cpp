// Desktop drops on the window: a picture file becomes the input picture, a text file or
// text becomes the prompt, and everything else is refused with a toast, changing nothing.

#include "app/DesktopDrop.h"
#include "app/Notifications.h"
#include "compose/editing/InputPicture.h"
#include "library/store/PictureSettings.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PictureMetadata.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/AlertController.h"
#include "platform/views/ViewController.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"
#include "ui/menus/AlertView.h"

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

class DesktopDropTest : public test::VirtualClockTest {
protected:
    // Each test gets a headless 390 x 844 window whose drop hooks call a DesktopDrop built over an
    // empty catalogue, the same entry points a real window drop uses.
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        screen = std::make_shared<ViewController>();
        host->window().setRootViewController(screen);
        auto catalogue = Catalogue::parse("{}");
        ASSERT_TRUE(catalogue.ok());
        discover = std::make_shared<DiscoverValue>(catalogue.value(), DiscoverValue::HistoryMap{},
                                                   DiscoverValue::HistoryInfo::Hook{}, artwork);
        drop = std::make_unique<DesktopDrop>(DesktopDrop::Shared{host->window(), discover, PartialConvolution::shared()});
        host->onDropFile = [this](const std::string& path) { return drop->dropFile(path); };
        host->onDropText = [this](const std::string& text) { return drop->dropText(text); };
        settle();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the drop handler goes first because it was built on the host's window.
        drop.reset();
        screen.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }
    void settle(double seconds = 0)
    {
        // Moves the virtual clock (settle(5) lets a toast time out), then runs queued main-loop
        // work and lays out a frame so toasts and alerts appear.
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    std::filesystem::path file(const std::string& name, std::string_view bytes)
    {
        auto path = files.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path picture(const std::string& name, Size size, ImageFormat format,
                                  const PictureMetadata& metadata = {})
    {
        // A solid-colour picture saved through writePicture, so metadata such as carried settings
        // ends up in the file.
        Picture p = Picture::draw(size, 1, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
            cairo_paint(cr);
        });
        auto path = files.path() / name;
        EXPECT_TRUE(writePicture(p, path, format, metadata).ok());
        return path;
    }
    bool dropFile(const std::filesystem::path& path)
    {
        // Whether the drop was taken; settling afterwards makes work posted to the main queue
        // visible.
        const bool taken = host->onDropFile(path.string());
        settle();
        return taken;
    }
    // The toast the window shows now (empty: none).
    std::string toast() const
    {
        // Only the window's direct subviews are searched, and the first AlertView's text counts.
        for (const auto& child : host->window().subviews())
            if (auto* t = dynamic_cast<AlertView*>(child.get()))
                return t->content->text();
        return {};
    }
    AlertController* alertShown() const { return dynamic_cast<AlertController*>(screen->presentedViewController()); }

    test::TempDir files;
    Artwork artwork{files.path()};
    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<DiscoverValue> discover;
    std::unique_ptr<DesktopDrop> drop;
    // Counts of input-picture and prompt notifications, compared after each drop.
    int inputPosts = 0, promptPosts = 0;
    NotificationCenter::Token inputToken = notes::observe(notes::discoverInputImage, [this] { ++inputPosts; });
    NotificationCenter::Token promptToken = notes::observe(notes::promptChange, [this] { ++promptPosts; });
};

TEST_F(DesktopDropTest, APictureFileBecomesTheInputAtTheStoredSize)
{
    struct Case {
        const char* name;
        Size size;
        ImageFormat format;
        Size stored;
    } cases[] = {
        {"wide.jpg", {1200, 900}, ImageFormat::jpeg, {800, 600}},
        {"tall.png", {300, 600}, ImageFormat::png, {600, 1200}},
        {"square.png", {600, 600}, ImageFormat::png, {600, 600}},
        // The name says text; the bytes say picture, and they decide.
        {"notes.txt", {900, 1800}, ImageFormat::png, {600, 1200}},
    };
    // In every case the shorter side ends at 600: 1200 x 900 shrinks to 800 x 600 and 300 x 600
    // grows to 600 x 1200; each drop posts one input notification.
    int posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(dropFile(picture(c.name, c.size, c.format)));
        ASSERT_TRUE(discover->value->imageInput.has_value());
        EXPECT_EQ(discover->value->imageInput->size(), c.stored);
        EXPECT_EQ(inputPosts, ++posts);
        EXPECT_EQ(toast(), kInputPictureTakenMessage);
        // The toast times out before the next drop, so toast() sees only the new one.
        settle(5);
        EXPECT_FALSE(alertShown()) << "a picture without settings asks nothing";
    }
    EXPECT_EQ(discover->value->prompt(), "");
}

TEST_F(DesktopDropTest, WhatCannotBeUsedIsRefusedWithAReasonAndChangesNothing)
{
    // A prompt and an input picture are set first, so each refusal can be shown to leave both
    // untouched.
    discover->value->setPrompt("kept");
    ASSERT_TRUE(dropFile(picture("first.png", {640, 640}, ImageFormat::png)));
    settle(5); // no toast left
    const Picture before = *discover->value->imageInput;
    const int postsBefore = inputPosts + promptPosts;

    std::string png;
    {
        std::ifstream in(files.path() / "first.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Half a valid PNG starts like a picture but cannot be decoded, which earns
    // kNotAPictureMessage rather than the generic refusal.
    const std::string damaged = png.substr(0, png.size() / 2);
    std::string binary = "\x7f" "ELF\x02\x01\x01";
    binary += std::string(200, '\0');

    const auto huge = files.path() / "huge.png";
    {
        std::ofstream(huge, std::ios::binary).write(png.data(), std::streamsize(png.size()));
        // Sparse past the bound: nothing beyond it is ever read.
        std::filesystem::resize_file(huge, kMaxInputPictureBytes + 1);
    }
    // One byte over the prompt-file bound, so the size check, not the text check, refuses it.
    const auto hugeText = file("long.txt", std::string(kMaxPromptFileBytes + 1, 'a'));

    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string_view message;
    } cases[] = {
        {"a damaged picture", file("damaged.png", damaged), kNotAPictureMessage},
        {"a foreign binary", file("tool", binary), kUnusableFileMessage},
        {"invalid UTF-8", file("latin1.txt", "caf\xE9 au lait"), kUnusableFileMessage},
        {"a file too large", huge, kTooLargeMessage},
        {"a text file too large", hugeText, kTooLargeMessage},
        {"an empty file", file("empty.txt", ""), kNoPromptTextMessage},
        {"a file of blanks", file("blank.txt", " \n\t \r\n"), kNoPromptTextMessage},
        {"a missing file", files.path() / "gone.png", kUnreadableFileMessage},
        {"a folder", files.path(), kUnreadableFileMessage},
    };
    // Every refusal returns false, shows its own message and posts no notification.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dropFile(c.path));
        EXPECT_EQ(toast(), c.message);
        settle(5);
        EXPECT_EQ(discover->value->prompt(), "kept");
        EXPECT_EQ(discover->value->imageInput->size(), before.size());
        EXPECT_EQ(inputPosts + promptPosts, postsBefore);
    }
}

TEST_F(DesktopDropTest, TextBecomesThePromptHeldToTheLimit)
{
    const std::string fiveHundred = std::string(499, 'x') + "\xC3\xA9"; // 500 characters, the last two bytes
    // Anything past 500 characters is cut; a trailing space left by the cut is dropped (499 x then
    // " yz" gives 499 x), and the two four-byte sequences of the emoji count as one character, so
    // only the "!" goes.
    struct Case {
        const char* what;
        std::string dropped;
        std::string prompt;
    } cases[] = {
        {"plain", "a lighthouse in a storm", "a lighthouse in a storm"},
        {"lines and blanks become single spaces", "  a lighthouse\n\n in a\tstorm \r\n", "a lighthouse in a storm"},
        {"at the limit", fiveHundred, fiveHundred},
        {"cut at the limit on a character", fiveHundred + "yz", fiveHundred},
        {"cut at the limit without a trailing space", std::string(499, 'x') + " yz", std::string(499, 'x')},
        {"emoji count once", std::string(499, 'x') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", std::string(499, 'x') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int posts = promptPosts;
        // The prompt and the post are checked without settling, so a text drop updates both within
        // the call.
        EXPECT_TRUE(host->onDropText(c.dropped));
        EXPECT_EQ(discover->value->prompt(), c.prompt);
        EXPECT_EQ(promptPosts, posts + 1) << "the prompt screens hear of it";
    }

    // A text file the same way, a byte-order mark left out.
    EXPECT_TRUE(dropFile(file("prompt.md", "\xEF\xBB\xBF# a fox\nin snow\n")));
    // The byte-order mark is dropped, the newlines become single spaces, the final one goes, and
    // "#" stays as text; the input stays unset because this test never gave one.
    EXPECT_EQ(discover->value->prompt(), "# a fox in snow");
    EXPECT_FALSE(discover->value->imageInput.has_value());

    // Blank text is refused and the prompt kept; settle() runs before reading the toast, as
    // dropFile does.
    EXPECT_FALSE(host->onDropText("  \n "));
    settle();
    EXPECT_EQ(toast(), kNoPromptTextMessage);
    EXPECT_EQ(discover->value->prompt(), "# a fox in snow");
}

TEST_F(DesktopDropTest, APictureThatCarriesSettingsOffersThemOverTheFrontScreen)
{
    // savedPictureMetadata writes prompt, step and seed into the JPEG as a saved picture carries
    // them.
    auto made = std::make_shared<DiscoverValue::Value>();
    made->setPrompt("a lantern in fog");
    made->step = 44;
    made->seedNumber = 9001;
    const auto carrying = picture("carrying.jpg", {800, 1000}, ImageFormat::jpeg, savedPictureMetadata(*made, false));

    EXPECT_TRUE(dropFile(carrying));
    // Such a picture asks first, with an alert over the root screen, and shows no toast.
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(toast(), "") << "the alert says it all";
    EXPECT_EQ(alertShown()->title(), kCarriedSettingsTitle);
    EXPECT_EQ(alertShown()->message(), "\u201C" "a lantern in fog" "\u201D");
    // The last action accepts: prompt, step and seed replace the current ones, and the 800 x 1000
    // picture is still taken at 600 x 750.
    alertShown()->performAction(*alertShown()->actions().back());
    settle(1);
    EXPECT_EQ(discover->value->prompt(), "a lantern in fog");
    EXPECT_EQ(discover->value->step, 44);
    EXPECT_EQ(discover->value->seedNumber, 9001);
    ASSERT_TRUE(discover->value->imageInput.has_value());
    EXPECT_EQ(discover->value->imageInput->size(), (Size{600, 750})) << "the dropped picture stays the input";
}

} // namespace
} // namespace qm
