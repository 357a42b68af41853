// The edit screen of the real app on the embedded service, driven through the automation
// driver: opened from a created picture, a brush stroke removes what it covers and nothing
// else, undo and redo, upscale through the enhance menu, and Done hands the picture back.

#include "tests/e2e/ResultSession.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(EditSession, BrushRemovesUnderTheStrokeUndoRedoUpscaleAndDoneReturnsThePicture)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(createPicture(app, "a fox in snow"));
    settleResult(app);

    ASSERT_TRUE(app.tapId("editB"));
    ASSERT_TRUE(app.waitForId("edit"));
    app.advance(1);
    EXPECT_EQ(textOf(app, "imageSizeText"), std::optional<std::string>("512x512"));
    EXPECT_FALSE(app.findId("sizeB")) << "the size pill shows only with the brush";

    ASSERT_TRUE(app.tapId("tool1"));
    app.advance(0.5);
    EXPECT_TRUE(app.findId("sizeB"));
    auto gallery = app.findId("gallery");
    ASSERT_TRUE(gallery);
    const double lineY = gallery->midY();
    const double fromX = gallery->x + gallery->width * 0.3, toX = gallery->x + gallery->width * 0.7;
    // The stroke's middle, and a band of the picture well below it.
    const AppProcess::Frame under{fromX + 20, lineY - 6, toX - fromX - 40, 12};
    const AppProcess::Frame away{gallery->x + 100, lineY + 110, gallery->width - 200, 30};

    test::TempDir shots;
    const Picture before = screenshot(app, shots.path() / "before.png");
    ASSERT_TRUE(app.send({{"cmd", "drag"}, {"from", {fromX, lineY}}, {"to", {toX, lineY}}, {"seconds", 0.4}, {"steps", 16}})
                    .value("ok", false));
    // The loader shows while the service works; the answer becomes an undo step.
    ASSERT_TRUE(app.waitUntil([&] {
        auto bytes = textOf(app, "dataText");
        return app.findId("undoB") && bytes && !bytes->empty() && difference(before, screenshot(app, shots.path() / "wait.png"), under) > 4;
    }, 0.02, 6000));
    app.advance(1);
    const Picture removed = screenshot(app, shots.path() / "removed.png");
    EXPECT_GT(difference(before, removed, under), 4) << "what the stroke covered was removed";
    EXPECT_LT(difference(before, removed, away), 3) << "the rest stays (within the JPEG's tolerance)";

    ASSERT_TRUE(app.tapId("undoB"));
    app.advance(0.5);
    EXPECT_LT(difference(before, screenshot(app, shots.path() / "undone.png"), under), 2) << "undo brings it back";
    ASSERT_TRUE(app.tapId("redoB"));
    app.advance(0.5);
    EXPECT_LT(difference(removed, screenshot(app, shots.path() / "redone.png"), under), 2) << "redo removes it again";

    // Upscale from the enhance menu: four times the pixels. The service takes seconds of
    // real time for it, so the wait runs many short tries.
    ASSERT_TRUE(app.tapId("tool2"));
    app.advance(0.5);
    EXPECT_TRUE(app.findText("Fix Face"));
    ASSERT_TRUE(app.tapText("Upscale"));
    ASSERT_TRUE(app.waitUntil([&] { return textOf(app, "imageSizeText") == std::optional<std::string>("2048x2048"); },
                              0.02, 6000));

    // Done: the result screen shows the edited picture.
    ASSERT_TRUE(app.tapId("doneB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("edit"); }));
    app.advance(1);
    EXPECT_TRUE(app.findId("result"));
    EXPECT_EQ(textOf(app, "imageSizeText"), std::optional<std::string>("2048x2048"));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
