// Keyboard shortcuts and desktop drops on the prompt side of the real app, driven through
// the automation driver: Ctrl+Enter, Escape on a page, a list and an alert, a picture
// pasted on the advanced settings, a picture and a text file dropped, and the shortcuts
// list of the settings page.

#include "platform/graphics/Picture.h"
#include "tests/e2e/ResultSession.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace qm {
namespace {

// Sends a key chord; answers whether the app took it (nothing when the command failed).
std::optional<bool> key(AppProcess& app, const std::string& chord)
{
    Json answer = app.send({{"cmd", "key"}, {"key", chord}});
    if (!answer.value("ok", false))
        return std::nullopt;
    return answer.value("handled", false);
}

std::optional<bool> drop(AppProcess& app, const std::filesystem::path& path)
{
    Json answer = app.send({{"cmd", "drop"}, {"path", path.string()}});
    if (!answer.value("ok", false))
        return std::nullopt;
    return answer.value("handled", false);
}

// Whether "discover.inputImage" was posted since the last look.
bool inputPictureChanged(AppProcess& app)
{
    Json posted = app.send({{"cmd", "notifications"}});
    if (!posted.value("ok", false))
        return false;
    const auto names = posted["names"].get<std::vector<std::string>>();
    return std::find(names.begin(), names.end(), "discover.inputImage") != names.end();
}

std::filesystem::path writePicture(const std::filesystem::path& path, Size size)
{
    Picture p = Picture::draw(size, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.4);
        cairo_paint(cr);
    });
    EXPECT_TRUE(p.writePNG(path));
    return path;
}

TEST(DesktopHabitsSession, ThePromptScreenTakesDropsCtrlEnterAndEscapeOnItsPages)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("createB"));
    app.advance(1);

    EXPECT_EQ(key(app, "Escape"), std::optional<bool>(false)) << "nothing to close on the plain screen";
    EXPECT_EQ(key(app, "Ctrl+Enter"), std::optional<bool>(true));
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Please enter a prompt to create")) << "the create button's guard";
    app.advance(3);

    // A dropped text file becomes the prompt.
    const auto text = app.home() / "prompt.txt";
    std::ofstream(text) << "a fox in snow\n";
    EXPECT_EQ(drop(app, text), std::optional<bool>(true));
    app.advance(0.6);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("a fox in snow"));
    EXPECT_EQ(textOf(app, "wordsCount"), std::optional<std::string>("13/500"));

    // A foreign file is refused with a reason.
    const auto binary = app.home() / "tool.bin";
    std::ofstream(binary, std::ios::binary).write("\x7f" "ELF\0\0\0", 8);
    EXPECT_EQ(drop(app, binary), std::optional<bool>(false));
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Quillmere can only use a picture or a text file"));
    app.advance(3);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("a fox in snow"));

    // The settings page lists the shortcuts; Escape closes the list, then the settings.
    ASSERT_TRUE(app.tapId("settingsB"));
    ASSERT_TRUE(app.waitForId("settings"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("shortcutsB"));
    ASSERT_TRUE(app.waitForId("shortcuts"));
    app.advance(1);
    EXPECT_TRUE(app.findText("Ctrl+Shift+Z"));
    EXPECT_TRUE(app.findText("Drop a file"));
    EXPECT_EQ(key(app, "Escape"), std::optional<bool>(true));
    app.advance(1);
    EXPECT_FALSE(app.findId("shortcuts"));
    EXPECT_TRUE(app.findId("settings"));
    EXPECT_EQ(key(app, "Ctrl+Enter"), std::optional<bool>(false)) << "nothing starts under a page";
    EXPECT_EQ(key(app, "Escape"), std::optional<bool>(true));
    app.advance(1);
    EXPECT_FALSE(app.findId("settings"));

    // A dropped picture becomes the input picture; the upload page shows it.
    inputPictureChanged(app);
    EXPECT_EQ(drop(app, writePicture(app.home() / "dropped.png", {1200, 800})), std::optional<bool>(true));
    EXPECT_TRUE(inputPictureChanged(app));

    // With a prompt, Ctrl+Enter creates as the create button does.
    EXPECT_EQ(key(app, "Ctrl+Enter"), std::optional<bool>(true));
    EXPECT_TRUE(waitForPicture(app));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

TEST(DesktopHabitsSession, TheAdvancedSettingsTakeAPastedPictureEscapeOnAListAndCtrlEnter)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("advancedB"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("advancedB"));
    ASSERT_TRUE(app.waitForId("samplerRow"));
    app.advance(1);

    // Escape closes the sampler list without a choice.
    ASSERT_TRUE(app.tapId("samplerRow"));
    app.advance(0.5);
    ASSERT_FALSE(app.find("class", "DiscoverDrop").empty());
    EXPECT_EQ(key(app, "Escape"), std::optional<bool>(true));
    app.advance(0.5);
    EXPECT_TRUE(app.find("class", "DiscoverDrop").empty());
    EXPECT_TRUE(app.findId("samplerRow")) << "the screen stays";

    // A picture on the clipboard pasted with Ctrl+V becomes the input picture.
    inputPictureChanged(app);
    const auto picture = writePicture(app.home() / "copied.png", {900, 1350});
    ASSERT_TRUE(app.send({{"cmd", "setPasteboard"}, {"imagePath", picture.string()}}).value("ok", false));
    EXPECT_EQ(key(app, "Ctrl+V"), std::optional<bool>(true));
    EXPECT_TRUE(inputPictureChanged(app));
    ASSERT_TRUE(app.tapId("uploadRow"));
    ASSERT_TRUE(app.waitForId("upload"));
    app.advance(1);
    auto shown = app.findId("inputImage");
    ASSERT_TRUE(shown) << "the upload page shows the pasted picture";
    EXPECT_NEAR(shown->height / shown->width, 1.5, 0.02);
    EXPECT_EQ(key(app, "Escape"), std::optional<bool>(true));
    app.advance(1);
    EXPECT_FALSE(app.findId("upload"));

    // Ctrl+Enter is Continue: without a prompt it asks for one; with one it creates.
    EXPECT_EQ(key(app, "Ctrl+Enter"), std::optional<bool>(true));
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Please enter a prompt to create"));
    app.advance(3);
    ASSERT_TRUE(app.tapId("promptInput"));
    ASSERT_TRUE(app.send({{"cmd", "type"}, {"text", "a heron at dusk"}}).value("ok", false));
    app.advance(0.6);
    EXPECT_EQ(key(app, "Ctrl+Enter"), std::optional<bool>(true)) << "also while the prompt is edited";
    EXPECT_TRUE(waitForPicture(app));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
