// The result screens of the real app, driven through the automation driver on the embedded
// service: a picture created from the prompt screen flickers, un-blurs, is kept, reopened from
// the history with its settings, saved, shared, run again and adjusted; a sample opens from the
// grid; the rating pop-up rates and writes feedback through the desktop's programs.

#include "tests/e2e/ResultSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreUrl = "https://store.example.org/quillmere/review";
constexpr const char* kFeedbackMail = "feedback@example.org";

// Stand-ins for the desktop's xdg-open and xdg-email that write down what they were asked.
class DesktopPrograms {
public:
    DesktopPrograms()
    {
        for (const char* program : {"xdg-open", "xdg-email"}) {
            fs::path script = dir_.path() / program;
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << (dir_.path() / program).string()
                                  << ".log\"\n";
            fs::permissions(script, fs::perms::owner_all);
        }
    }
    std::vector<std::pair<std::string, std::string>> environment(std::vector<std::pair<std::string, std::string>> env) const
    {
        const char* path = std::getenv("PATH");
        env.push_back({"PATH", dir_.path().string() + ":" + (path ? path : "/usr/bin:/bin")});
        env.push_back({"QUILLMERE_STORE_URL", kStoreUrl});
        env.push_back({"QUILLMERE_FEEDBACK_MAIL", kFeedbackMail});
        return env;
    }
    // What `program` was called with, one argument a line; empty before it ran.
    std::string calls(const std::string& program) const
    {
        std::ifstream in(dir_.path() / (program + ".log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    test::TempDir dir_;
};

std::string defaultsText(AppProcess& app) { return app.send({{"cmd", "defaults"}})["values"].dump(); }

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        files.push_back(entry.path());
    return files;
}

bool namesContain(const Json& answer, const std::string& name)
{
    for (const auto& n : answer["names"])
        if (n == name)
            return true;
    return false;
}

TEST(ResultSession, CreatedPictureUnblursIsKeptReopenedWithItsSettingsSavedAndRated)
{
    OnboardedHome home;
    DesktopPrograms programs;
    AppProcess app(programs.environment(home.environment()));
    ASSERT_TRUE(app.started());
    const std::string prompt = "a fox in snow";
    ASSERT_TRUE(createPicture(app, prompt));
    ASSERT_TRUE(app.findId("result"));

    // The answer un-blurs into the picture: a blurred frame first, the sharp one at the end.
    auto shown = app.findId("imageView");
    ASSERT_TRUE(shown);
    AppProcess::Frame middle{shown->x + shown->width * 0.2, shown->y + shown->height * 0.2, shown->width * 0.6,
                             shown->height * 0.6};
    test::TempDir shots;
    const Picture early = screenshot(app, shots.path() / "early.png");
    settleResult(app);
    const Picture sharp = screenshot(app, shots.path() / "sharp.png");
    EXPECT_LT(sharpness(early, middle), sharpness(sharp, middle)) << "what shows first is blurred";
    app.advance(1);
    EXPECT_LT(difference(sharp, screenshot(app, shots.path() / "still.png"), *shown), 1) << "then it stays";

    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>(prompt));
    EXPECT_EQ(textOf(app, "imageSizeText"), std::optional<std::string>("512x512"));
    auto bytes = textOf(app, "dataText");
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("KB"), std::string::npos) << *bytes;
    EXPECT_TRUE(app.findId("keepB") && app.findId("againB") && app.findId("adjustB") && app.findId("editB"));

    // Copy the prompt.
    ASSERT_TRUE(app.tapId("copyB"));
    app.advance(0.3);
    EXPECT_EQ(app.send({{"cmd", "pasteboard"}}).value("text", Json()), Json(prompt));
    app.advance(3);

    // Keep: the record is stored and its card comes first in the history grid.
    ASSERT_TRUE(app.tapId("keepB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("result"); }));
    app.advance(1);
    std::string stored = defaultsText(app);
    EXPECT_NE(stored.find("historyData"), std::string::npos);
    EXPECT_NE(stored.find(prompt), std::string::npos) << "the kept record holds its prompt";
    auto cards = historyCards(app);
    ASSERT_FALSE(cards.empty());
    EXPECT_NE(stored.find(cards.front()), std::string::npos) << "the first card is the kept record";

    ASSERT_TRUE(app.tapId("page1"));
    app.advance(1);

    // Reopened from the history with the prompt cleared: the record's settings come back.
    ASSERT_TRUE(app.tapId("clearWordsB"));
    app.advance(0.5);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("Imagine anything..."));
    app.send({{"cmd", "notifications"}});
    ASSERT_TRUE(app.tapId(cards.front()));
    ASSERT_TRUE(app.waitForId("result"));
    app.advance(1.5);
    EXPECT_TRUE(namesContain(app.send({{"cmd", "notifications"}}), "discover.prompt.change"));
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>(prompt));

    // Save to the library: one JPEG in the pictures folder and its alert; then the rating.
    ASSERT_TRUE(app.tapId("saveB"));
    app.advance(0.5);
    ASSERT_TRUE(tapWhenShown(app, "Save to Library"));
    ASSERT_TRUE(waitForText(app, "Saved"));
    auto saved = filesIn(app.pictures() / "Quillmere");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().extension(), ".jpeg");
    EXPECT_TRUE(Picture::decodeFile(saved.front()).ok());
    ASSERT_TRUE(tapWhenShown(app, "OK"));
    ASSERT_TRUE(app.waitForId("ratingView"));
    app.advance(1);

    // "Love it" leads to the review, which opens the store's address.
    ASSERT_TRUE(app.tapId("happyB"));
    app.advance(1);
    ASSERT_TRUE(app.findId("rateB"));
    ASSERT_TRUE(app.tapId("rateB"));
    EXPECT_TRUE(app.waitUntil([&] { return programs.calls("xdg-open").find(kStoreUrl) != std::string::npos; }));
    app.advance(1);
    EXPECT_FALSE(app.findId("ratingView"));
    EXPECT_NE(defaultsText(app).find("\"didRate\":true"), std::string::npos);

    // Closing returns to the prompt screen with the record's prompt restored.
    ASSERT_TRUE(app.tapId("closeB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("result"); }));
    app.advance(1);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>(prompt));
    EXPECT_FALSE(app.findId("ratingView")) << "once rated, closing asks no more";

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

TEST(ResultSession, ShareRunAgainAdjustAndApplyThenClose)
{
    OnboardedHome home;
    DesktopPrograms programs;
    AppProcess app(programs.environment(home.environment()));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(createPicture(app, "a lighthouse on a cliff at night"));
    settleResult(app);

    // "Save to..." writes where the save dialog points; the rating is then put off.
    test::TempDir elsewhere;
    const fs::path target = elsewhere.path() / "lighthouse.jpeg";
    ASSERT_TRUE(app.send({{"cmd", "saveFile"}, {"path", target.string()}}).value("ok", false));
    ASSERT_TRUE(app.tapId("saveB"));
    app.advance(0.5);
    ASSERT_TRUE(tapWhenShown(app, "Save to..."));
    ASSERT_TRUE(waitForText(app, "Saved"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(filesIn(app.pictures() / "Quillmere").empty()) << "nothing went into the library";
    ASSERT_TRUE(tapWhenShown(app, "OK"));
    ASSERT_TRUE(app.waitForId("ratingView"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("dismissB"));
    app.advance(1);
    EXPECT_FALSE(app.findId("ratingView"));
    EXPECT_NE(defaultsText(app).find("\"didRate\":true"), std::string::npos);
    EXPECT_EQ(programs.calls("xdg-open"), "") << "putting it off opens nothing";

    // Again: one new result screen runs a new picture of the same prompt.
    auto shown = app.findId("imageView");
    ASSERT_TRUE(shown);
    test::TempDir shots;
    const Picture first = screenshot(app, shots.path() / "first.png");
    ASSERT_TRUE(app.tapId("againB"));
    ASSERT_TRUE(app.waitUntil([&] {
        auto size = textOf(app, "imageSizeText");
        return size && *size == "512x512" && app.findId("keepB").has_value();
    }));
    settleResult(app);
    EXPECT_EQ(app.find("restorationIdentifier", "result").size(), 1u) << "again replaces the screen";
    EXPECT_EQ(textOf(app, "keywordsText"), std::optional<std::string>("a lighthouse on a cliff at night"));
    EXPECT_GT(difference(first, screenshot(app, shots.path() / "again.png"), *shown), 8)
        << "a new picture: again draws a new seed";

    // Adjust opens the advanced settings over the result; Apply runs them.
    ASSERT_TRUE(app.tapId("adjustB"));
    ASSERT_TRUE(app.waitForId("advanced"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("continueB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("advanced"); }));
    ASSERT_TRUE(app.waitUntil([&] {
        auto size = textOf(app, "imageSizeText");
        return size && *size != "0x0" && !size->empty() && app.findId("keepB").has_value();
    }));
    settleResult(app);
    EXPECT_EQ(app.find("restorationIdentifier", "result").size(), 1u);

    // Close goes back to the prompt screen, which keeps its prompt.
    ASSERT_TRUE(app.tapId("closeB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("result"); }));
    app.advance(1);
    EXPECT_TRUE(app.findId("createB"));
    EXPECT_FALSE(app.findId("ratingView")) << "the rating was answered";

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

TEST(ResultSession, SampleFromTheGridSavesAndTheRatingWritesFeedback)
{
    OnboardedHome home;
    DesktopPrograms programs;
    AppProcess app(programs.environment(home.environment()));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("discoverCol"));
    app.advance(2);

    auto grid = app.findId("discoverCol");
    ASSERT_TRUE(grid);
    auto cells = app.find("class", "ImageCollectionCell");
    std::optional<AppProcess::Frame> first;
    for (const auto& cell : cells)
        if (cell.x >= grid->x && cell.y >= grid->y && cell.y + 20 < grid->y + grid->height && cell.y + 20 < 844) {
            first = cell;
            break;
        }
    ASSERT_TRUE(first) << "a sample card shows";
    ASSERT_TRUE(app.tap(first->midX(), first->midY()));
    ASSERT_TRUE(app.waitForId("sample"));
    app.advance(1.5);
    auto size = textOf(app, "imageSizeText");
    ASSERT_TRUE(size);
    EXPECT_NE(size->find('x'), std::string::npos) << *size;
    EXPECT_FALSE(app.findId("keepB")) << "a sample has no generation tools";

    ASSERT_TRUE(app.tapId("saveB"));
    app.advance(0.5);
    ASSERT_TRUE(tapWhenShown(app, "Save to Library"));
    ASSERT_TRUE(waitForText(app, "Saved"));
    EXPECT_EQ(filesIn(app.pictures() / "Quillmere").size(), 1u);
    ASSERT_TRUE(tapWhenShown(app, "OK"));
    ASSERT_TRUE(app.waitForId("ratingView"));
    app.advance(1);

    // "Not really" asks for feedback; writing it opens a mail to the feedback address.
    ASSERT_TRUE(app.tapId("sadB"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("emailB"));
    ASSERT_TRUE(app.waitUntil([&] { return programs.calls("xdg-email").find(kFeedbackMail) != std::string::npos; }));
    const std::string mail = programs.calls("xdg-email");
    EXPECT_NE(mail.find("--subject\nQuillmere Feedback\n"), std::string::npos) << mail;
    app.advance(1);
    EXPECT_FALSE(app.findId("ratingView"));
    EXPECT_NE(defaultsText(app).find("\"didRate\":true"), std::string::npos);

    ASSERT_TRUE(app.tapId("closeB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("sample"); }));
    EXPECT_TRUE(app.findId("createB"));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
