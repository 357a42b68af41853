/*
 * Tests the desktop share sheet on the virtual clock, with a fake zenity on the fake tools' PATH
 * standing in for the file dialog. Each test builds a DesktopShareSheet whose environment gives a
 * session bus address with a socket path that does not exist. It shares files through a helper
 * that checks the completion arrives only later, from the main loop. It then checks the copied
 * bytes, the arguments the fake dialog received, or that no dialog ran. Scripted answers, the
 * in-app chooser and FakeShareSheet go through the same helper.
 */
#include "platform/window/ShareSheet.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {
namespace fs = std::filesystem;

class ShareSheetTest : public VirtualClockTest {
protected:
    // Returns nullopt only if runUntil gives up at its limit of 20; the first expectation fails if
    // the sheet calls back before share returns.
    std::optional<bool> share(ShareSheet& sheet, std::vector<fs::path> files)
    {
        std::optional<bool> completed;
        sheet.share(std::move(files), [&](bool done) { completed = done; });
        EXPECT_FALSE(completed.has_value());
        EXPECT_TRUE(loop().runUntil([&] { return completed.has_value(); }, 20));
        return completed;
    }

    // Every sheet in these tests uses this environment: the fake tools' PATH plus a bus address
    // whose socket does not exist.
    EnvLookup noPortal() const { return tools.env({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}); }

    // The name matters: the dialog is offered it as --filename, and copies into a folder keep it,
    // so sample(0, …) arrives as Sample0.jpeg.
    fs::path sample(int i, const std::string& bytes)
    {
        fs::path p = tools.work() / ("Sample" + std::to_string(i) + ".jpeg");
        writeFile(p, bytes);
        return p;
    }

    FakeTools tools;
};

// The fake dialog answers with a file that already exists; the copy still replaces it, since the
// dialog was asked to confirm overwrites itself.
TEST_F(ShareSheetTest, OneFileIsCopiedToTheNameTheUserChose)
{
    fs::path destination = tools.work() / "out" / "kept.jpeg";
    fs::create_directories(destination.parent_path());
    writeFile(destination, "older file the user agreed to replace");
    tools.install("zenity", "echo '" + destination.string() + "'");

    DesktopShareSheet sheet(noPortal());
    EXPECT_EQ(share(sheet, {sample(0, "picture zero")}), true);
    EXPECT_EQ(readFile(destination), "picture zero");

    auto args = tools.arguments("zenity");
    EXPECT_NE(std::find(args.begin(), args.end(), "--save"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "--confirm-overwrite"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "--filename=Sample0.jpeg"), args.end());
}

// Answers are used in order: the path completes the first share, and nullopt acts as a cancel for
// the second. The installed zenity would fail, but it is never run.
TEST_F(ShareSheetTest, ScriptedAnswersComeBeforeAnyDialog)
{
    tools.install("zenity", "exit 1");
    fs::path destination = tools.work() / "scripted.jpeg";
    DesktopShareSheet sheet(noPortal());
    sheet.enqueueScriptedAnswer(destination);
    sheet.enqueueScriptedAnswer(std::nullopt);
    EXPECT_EQ(sheet.pendingScriptedAnswers(), 2u);
    EXPECT_EQ(share(sheet, {sample(0, "picture zero")}), true);
    EXPECT_EQ(readFile(destination), "picture zero");
    EXPECT_EQ(share(sheet, {sample(0, "picture zero")}), false);
    EXPECT_FALSE(tools.ran("zenity"));
    EXPECT_EQ(sheet.pendingScriptedAnswers(), 0u);
}

// Two files ask for a folder, not a file name. A name already taken gets "-1" before its extension
// instead of being replaced, so Sample0.jpeg arrives as Sample0-1.jpeg.
TEST_F(ShareSheetTest, SeveralFilesGoIntoTheChosenFolderWithoutReplacingAnything)
{
    fs::path folder = tools.work() / "chosen";
    fs::create_directories(folder);
    writeFile(folder / "Sample0.jpeg", "already there");
    tools.install("zenity", "echo '" + folder.string() + "'");

    DesktopShareSheet sheet(noPortal());
    EXPECT_EQ(share(sheet, {sample(0, "zero"), sample(1, "one")}), true);
    auto args = tools.arguments("zenity");
    EXPECT_NE(std::find(args.begin(), args.end(), "--directory"), args.end());
    EXPECT_EQ(readFile(folder / "Sample0.jpeg"), "already there");
    EXPECT_EQ(readFile(folder / "Sample0-1.jpeg"), "zero");
    EXPECT_EQ(readFile(folder / "Sample1.jpeg"), "one");
}

TEST_F(ShareSheetTest, NotCompletedWhenCancelledUnavailableOrACopyFails)
{
    fs::path folder = tools.work() / "chosen";
    fs::create_directories(folder);

    tools.install("zenity", "exit 1");
    DesktopShareSheet cancelled(noPortal());
    EXPECT_EQ(share(cancelled, {sample(0, "x")}), false);

    // One entry never got written (an empty picture): the rest arrives, but the share
    // did not fully succeed.
    tools.install("zenity", "echo '" + folder.string() + "'");
    DesktopShareSheet partly(noPortal());
    // Sample1.jpeg is named but never written; Sample0 still lands in the folder, yet the share
    // reports false.
    EXPECT_EQ(share(partly, {sample(0, "zero"), tools.work() / "Sample1.jpeg"}), false);
    EXPECT_EQ(readFile(folder / "Sample0.jpeg"), "zero");

    // The chosen destination is not a folder.
    tools.install("zenity", "echo '" + (tools.work() / "Sample0.jpeg").string() + "'");
    DesktopShareSheet notFolder(noPortal());
    EXPECT_EQ(share(notFolder, {sample(0, "zero"), sample(1, "one")}), false);

    DesktopShareSheet nothing(noPortal());
    // An empty file list completes with false.
    EXPECT_EQ(share(nothing, {}), false);

    // With zenity gone and no in-app chooser set, the sheet still answers, with false.
    fs::remove(tools.bin() / "zenity");
    DesktopShareSheet noDialog(noPortal());
    EXPECT_EQ(share(noDialog, {sample(0, "x")}), false);
}

// No zenity is installed by this test, so the chooser set here is asked instead and answers
// synchronously through its completion.
TEST_F(ShareSheetTest, TheInAppChooserStandsInWhenNoDialogExists)
{
    fs::path destination = tools.work() / "in-app.jpeg";
    DesktopShareSheet sheet(noPortal());
    std::optional<DialogRequest> asked;
    sheet.setInAppChooser([&](DialogRequest request, DialogCompletion done) {
        asked = request;
        done(DialogAnswer::chosen(destination));
    });
    EXPECT_EQ(share(sheet, {sample(3, "three")}), true);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind, DialogKind::saveFile);
    EXPECT_EQ(asked->suggestedName, "Sample3.jpeg");
    EXPECT_EQ(readFile(destination), "three");
}

// The fake keeps each call's whole file list as one entry and answers with whatever completes
// holds.
TEST_F(ShareSheetTest, TheFakeRecordsAndAnswersAsTold)
{
    FakeShareSheet fake;
    fake.completes = false;
    EXPECT_EQ(share(fake, {"/a.jpeg", "/b.jpeg"}), false);
    ASSERT_EQ(fake.shared.size(), 1u);
    EXPECT_EQ(fake.shared[0], (std::vector<fs::path>{"/a.jpeg", "/b.jpeg"}));
}

} // namespace
} // namespace qm::test
