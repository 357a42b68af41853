/*
 * Tests the desktop picture picker's fallbacks when no portal is reachable. A fake zenity chooses
 * a file. Each dialog outcome maps to a path, a cancel or the in-app picker. Scripted answers are
 * used before any dialog opens. pickWith checks that every answer arrives later on the main loop,
 * never inside pick. The last tests cover the zenity argument builder and how the portal finds its
 * bus address.
 */
#include "platform/window/PicturePicker.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {
namespace fs = std::filesystem;

class PicturePickerTest : public VirtualClockTest {
protected:
    // The outer optional tells whether any answer came; the inner one holds the chosen path, or
    // nothing for a cancel.
    std::optional<std::optional<fs::path>> pickWith(PicturePicker& picker)
    {
        std::optional<std::optional<fs::path>> answer;
        picker.pick([&](std::optional<fs::path> p) { answer = std::move(p); });
        EXPECT_FALSE(answer.has_value()) << "answers arrive on the main queue, never inside pick()";
        EXPECT_TRUE(loop().runUntil([&] { return answer.has_value(); }, 20));
        return answer;
    }

    // A session bus address that leads nowhere: the portal is absent.
    EnvLookup noPortal() const
    {
        // The address names a socket that is never created, so connecting fails and the picker
        // must move on to its fallbacks.
        return tools.env({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tools.work() / "no-bus").string()}});
    }

    FakeTools tools;
};

TEST_F(PicturePickerTest, ZenityChoosesWhenThePortalIsAbsent)
{
    fs::path picture = tools.work() / "my picture.png";
    // The name contains a space, which must survive when the picker reads zenity's output.
    tools.install("zenity", "echo '" + picture.string() + "'");
    DesktopPicturePicker picker(noPortal());
    auto answer = pickWith(picker);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, picture);

    auto args = tools.arguments("zenity");
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[0], "--file-selection");
    bool filtered = false;
    // Passes if any one argument is a file filter naming both the .jpeg and the .png pattern.
    for (const auto& a : args)
        filtered |= a.rfind("--file-filter=", 0) == 0 && a.find("*.jpeg") != std::string::npos &&
                    a.find("*.png") != std::string::npos;
    EXPECT_TRUE(filtered);
}

TEST_F(PicturePickerTest, DialogOutcomesMapToPicksCancelsOrTheInAppPicker)
{
    struct Case {
        const char* name;
        std::optional<std::string> zenityBody; // nothing: zenity not installed
        bool inAppInstalled;
        bool expectInApp;
        bool expectPath;
    };
    // Exit 1 is a cancel and skips the in-app picker. Exit 255 counts as a broken dialog and falls
    // through to it. A relative path is treated as no pick. Without zenity, the in-app picker is
    // asked if one is set, and otherwise the answer is a cancel.
    const Case cases[] = {
        {"user cancels", "exit 1", true, false, false},
        {"zenity breaks", "exit 255", true, true, false},
        {"zenity prints a relative path", "echo relative.png", true, false, false},
        {"no zenity, in-app picker", std::nullopt, true, true, false},
        {"no zenity, no in-app picker", std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Each case starts from a clean bin; the error_code keeps removal of an absent script from
        // throwing.
        fs::remove(tools.bin() / "zenity", ec);
        if (c.zenityBody)
            tools.install("zenity", *c.zenityBody);
        DesktopPicturePicker picker(noPortal());
        int inAppCalls = 0;
        if (c.inAppInstalled)
            picker.setInAppPicker([&](PicturePicker::Completion done) {
                ++inAppCalls;
                done(std::nullopt);
            });
        auto answer = pickWith(picker);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->has_value(), c.expectPath);
        EXPECT_EQ(inAppCalls, c.expectInApp ? 1 : 0);
    }
}

TEST_F(PicturePickerTest, TheInAppPickerCanAnswerWithAFile)
{
    DesktopPicturePicker picker(noPortal()); // no zenity on PATH either
    picker.setInAppPicker([](PicturePicker::Completion done) {
        // Answers on a later turn of the main queue rather than at once.
        RunLoop::main().async([done] { done(fs::path("/pictures/cat.jpeg")); });
    });
    auto answer = pickWith(picker);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, "/pictures/cat.jpeg");
}

TEST_F(PicturePickerTest, ScriptedAnswersComeFirstInOrderAndNoDialogOpens)
{
    tools.install("zenity", "echo /from/dialog.png");
    DesktopPicturePicker picker(noPortal());
    // Answers come back in the order queued, including a queued cancel in the middle.
    picker.enqueueScriptedAnswer(fs::path("/scripted/one.png"));
    picker.enqueueScriptedAnswer(std::nullopt);
    picker.enqueueScriptedAnswer(fs::path("/scripted/three.jpeg"));
    EXPECT_EQ(picker.pendingScriptedAnswers(), 3u);

    auto first = pickWith(picker);
    auto second = pickWith(picker);
    auto third = pickWith(picker);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*first, fs::path("/scripted/one.png"));
    EXPECT_EQ(*second, std::nullopt);
    EXPECT_EQ(*third, fs::path("/scripted/three.jpeg"));
    EXPECT_FALSE(tools.ran("zenity"));

    // With the script used up, the real dialog is back.
    auto fourth = pickWith(picker);
    ASSERT_TRUE(fourth && *fourth);
    EXPECT_EQ(**fourth, "/from/dialog.png");
    EXPECT_TRUE(tools.ran("zenity"));
}

TEST_F(PicturePickerTest, TheScriptedPickerCancelsWhenItsScriptIsEmpty)
{
    ScriptedPicturePicker picker;
    picker.enqueueScriptedAnswer(fs::path("/a.png"));
    auto scripted = pickWith(picker);
    auto unscripted = pickWith(picker);
    ASSERT_TRUE(scripted && unscripted);
    EXPECT_EQ(*scripted, fs::path("/a.png"));
    EXPECT_EQ(*unscripted, std::nullopt);
    // Two picks but a count of one: the cancel given for an empty script is not counted as a
    // presentation.
    EXPECT_EQ(picker.presentedCount(), 1);
}

TEST(ZenityArguments, EachDialogKindAsksForTheRightThing)
{
    // A save dialog adds --save, --confirm-overwrite and the suggested name after the title.
    auto save = ZenityFileChooser::arguments({DialogKind::saveFile, "Save to...", "Sample0.jpeg"});
    EXPECT_EQ(save, (std::vector<std::string>{"--file-selection", "--title=Save to...", "--save",
                                              "--confirm-overwrite", "--filename=Sample0.jpeg"}));
    // Empty title and name; only the last argument, --directory, is checked.
    auto folder = ZenityFileChooser::arguments({DialogKind::chooseFolder, "", ""});
    EXPECT_EQ(folder.back(), "--directory");
}

TEST(PortalAddress, FromTheEnvironmentOrTheRuntimeFolderSocket)
{
    TempDir dir;
    // An explicit session bus address is used exactly as given.
    EXPECT_EQ(PortalFileChooser(environmentFrom({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}})).sessionBusAddress(),
              "unix:path=/x");
    // A runtime folder without a bus socket: no portal.
    EXPECT_EQ(PortalFileChooser(environmentFrom({{"XDG_RUNTIME_DIR", dir.path().string()}})).sessionBusAddress(),
              std::nullopt);
    // With neither variable set, there is no address to try.
    EXPECT_EQ(PortalFileChooser(environmentFrom({})).sessionBusAddress(), std::nullopt);
}

} // namespace
} // namespace qm::test
