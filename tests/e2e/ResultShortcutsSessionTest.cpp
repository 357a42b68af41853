// The keyboard on the result and edit screens of the real app, driven through the automation
// driver: copying a created picture (with its settings) and its prompt, Escape, stepping
// through history pictures with Left and Right, and undo, redo, brush size and Escape on the
// edit screen.

#include "library/store/PictureSettings.h"
#include "tests/e2e/ResultSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm {
namespace {

namespace fs = std::filesystem;

Json press(AppProcess& app, const std::string& chord)
{
    Json answer = app.send({{"cmd", "key"}, {"key", chord}});
    app.advance(0.5);
    return answer;
}

bool handled(const Json& answer) { return answer.value("ok", false) && answer.value("handled", false); }

std::vector<uint8_t> bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates a picture from `prompt` (in place of the prompt before) and keeps it; back on the
// prompt screen.
bool createAndKeep(AppProcess& app, const std::string& prompt)
{
    if (!app.tapId("clearWordsB"))
        return false;
    app.advance(0.5);
    if (!createPicture(app, prompt))
        return false;
    settleResult(app);
    if (!app.tapId("keepB") || !app.waitUntil([&] { return !app.findId("result"); }))
        return false;
    app.advance(1);
    return true;
}

TEST(ResultShortcutsSession, CopyEscapeHistoryStepsAndTheEditKeys)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    test::TempDir files;

    // Copy the created picture: a PNG that carries the prompt it was made from.
    const std::string prompt = "a red kite over the dunes at noon";
    ASSERT_TRUE(createPicture(app, prompt));
    settleResult(app);
    // The toast is looked for before the main queue idles (idling runs its timers out).
    EXPECT_TRUE(handled(app.send({{"cmd", "key"}, {"key", "Ctrl+C"}})));
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Copied to clipboard!"));
    app.advance(3);
    const fs::path copied = files.path() / "copied.png";
    Json board = app.send({{"cmd", "pasteboard"}, {"savePath", copied.string()}});
    ASSERT_TRUE(board["image"].is_object()) << board.dump();
    EXPECT_EQ(board["image"].value("width", 0), 512);
    auto settings = pictureSettings(std::span<const uint8_t>(bytesOf(copied)));
    ASSERT_TRUE(settings);
    EXPECT_NE(settings->info.string("prompt").value_or("").find(prompt), std::string::npos);

    EXPECT_TRUE(handled(press(app, "Ctrl+Shift+C")));
    EXPECT_EQ(app.send({{"cmd", "pasteboard"}}).value("text", Json()), Json(prompt));

    EXPECT_TRUE(handled(press(app, "Escape")));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("result"); }));
    app.advance(1);

    // Two kept pictures; the newest opens from the first card, Right shows the older one.
    ASSERT_TRUE(createAndKeep(app, "a lighthouse in the morning fog"));
    ASSERT_TRUE(createAndKeep(app, "a paper boat on a green pond"));
    ASSERT_TRUE(app.tapId("page1"));
    app.advance(1);
    auto cards = historyCards(app);
    ASSERT_EQ(cards.size(), 2u);
    ASSERT_TRUE(app.tapId(cards.front()));
    ASSERT_TRUE(app.waitForId("result"));
    app.advance(1.5);
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>("a paper boat on a green pond"));
    EXPECT_TRUE(handled(press(app, "Right")));
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>("a lighthouse in the morning fog"));
    EXPECT_TRUE(handled(press(app, "Right")));
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>("a lighthouse in the morning fog")) << "the end";
    EXPECT_TRUE(handled(press(app, "Left")));
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>("a paper boat on a green pond"));

    // The edit screen: a stroke, undone and redone by key, the brush one step larger, Escape.
    ASSERT_TRUE(app.tapId("editB"));
    ASSERT_TRUE(app.waitForId("edit"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("tool1"));
    app.advance(0.5);
    auto gallery = app.findId("gallery");
    ASSERT_TRUE(gallery);
    const double lineY = gallery->midY();
    const double fromX = gallery->x + gallery->width * 0.3, toX = gallery->x + gallery->width * 0.7;
    const AppProcess::Frame under{fromX + 20, lineY - 6, toX - fromX - 40, 12};
    const Picture before = screenshot(app, files.path() / "before.png");
    ASSERT_TRUE(app.send({{"cmd", "drag"}, {"from", {fromX, lineY}}, {"to", {toX, lineY}}, {"seconds", 0.4}, {"steps", 16}})
                    .value("ok", false));
    ASSERT_TRUE(app.waitUntil(
        [&] { return difference(before, screenshot(app, files.path() / "wait.png"), under) > 4; }, 0.02, 6000));
    app.advance(1);
    const Picture removed = screenshot(app, files.path() / "removed.png");

    EXPECT_TRUE(handled(press(app, "Ctrl+Z")));
    EXPECT_LT(difference(before, screenshot(app, files.path() / "undone.png"), under), 2) << "undo brings it back";
    EXPECT_TRUE(handled(press(app, "Ctrl+Shift+Z")));
    EXPECT_LT(difference(removed, screenshot(app, files.path() / "redone.png"), under), 2) << "redo removes it again";

    EXPECT_TRUE(handled(press(app, "]")));
    EXPECT_TRUE(app.findText("Size: 60")) << "one step up from the middle";

    EXPECT_TRUE(handled(press(app, "Escape")));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("edit"); }));
    app.advance(1);
    EXPECT_TRUE(app.findId("result")) << "the result screen stays";

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
