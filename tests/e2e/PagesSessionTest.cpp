// The option, settings, FAQ and guide pages of the real app, driven through the automation
// driver from where a user opens them: a choice made, the page closed, and the choice seen
// on the screen underneath (or on the page opened again).

#include "platform/graphics/Picture.h"
#include "tests/e2e/ComposeSession.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

std::vector<std::string> postedNames(AppProcess& app)
{
    Json posted = app.send({{"cmd", "notifications"}});
    if (!posted.value("ok", false))
        return {};
    return posted["names"].get<std::vector<std::string>>();
}

bool quit(AppProcess& app)
{
    return app.send({{"cmd", "quit"}}).value("ok", false) && app.wait() == 0;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// The app on the prompt screen, settled.
struct PromptScreenSession {
    explicit PromptScreenSession(Environment extra = {}) : app(withOnboarded(std::move(extra))) {}
    Environment withOnboarded(Environment extra)
    {
        auto env = home.environment();
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }
    bool ready()
    {
        if (!app.started() || !app.waitForId("createB"))
            return false;
        app.advance(1);
        return true;
    }
    // From the prompt screen to the advanced settings.
    bool openAdvanced()
    {
        if (!app.tapId("advancedB") || !app.waitForId("sizeRow"))
            return false;
        app.advance(1);
        return true;
    }
    // Taps `opener` and lets the page slide in.
    bool openPage(const std::string& opener, const std::string& page)
    {
        if (!app.tapId(opener) || !app.waitForId(page))
            return false;
        app.advance(1);
        return true;
    }
    // Done, and the page's closing slide.
    bool closePage(const std::string& page)
    {
        if (!app.tapId("pageDoneB"))
            return false;
        app.advance(1);
        return !app.findId(page);
    }
    // A slider's thumb dragged from its value at `from` (0...1) to past one end.
    bool dragSlider(const std::string& identifier, double from, bool toRight)
    {
        auto slider = app.findId(identifier);
        if (!slider)
            return false;
        const double thumbX = slider->x + 11 + (slider->width - 22) * from;
        const double endX = toRight ? slider->x + slider->width + 60 : slider->x - 60;
        return app.send({{"cmd", "drag"},
                         {"from", {thumbX, slider->midY()}},
                         {"to", {endX, slider->midY()}},
                         {"seconds", 0.3},
                         {"steps", 12}})
            .value("ok", false);
    }

    OnboardedHome home;
    AppProcess app;
};

TEST(PagesSession, StylesPickedInOrderReachThePromptAndAnOutsideTapDropsThem)
{
    PromptScreenSession s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openPage("styleB", "style"));
    EXPECT_EQ(innerTextOf(s.app, "clearAllB"), std::optional<std::string>("Clear All"));

    // The search narrows the grid; clearing it brings every style back.
    ASSERT_TRUE(s.app.tapId("searchField"));
    ASSERT_TRUE(s.app.send({{"cmd", "type"}, {"text", "pixl"}}).value("ok", false));
    // Matches are searched off the main thread and arrive when they are ready.
    EXPECT_TRUE(s.app.waitUntil([&] { return !s.app.findText("Watercolor"); }));
    EXPECT_TRUE(s.app.findText("Pixel Art"));
    for (int i = 0; i < 4; ++i)
        s.app.send({{"cmd", "key"}, {"key", "Backspace"}});
    ASSERT_TRUE(s.app.waitUntil([&] { return s.app.findText("Watercolor").has_value(); }));

    ASSERT_TRUE(s.app.tapText("Anime"));
    s.app.advance(0.3);
    ASSERT_TRUE(s.app.tapText("Watercolor"));
    s.app.advance(0.3);
    EXPECT_EQ(innerTextOf(s.app, "clearAllB"), std::optional<std::string>("Clear All (2)"));
    postedNames(s.app);
    ASSERT_TRUE(s.closePage("style"));
    auto names = postedNames(s.app);
    EXPECT_NE(std::find(names.begin(), names.end(), "discover.style"), names.end());
    EXPECT_EQ(textOf(s.app, "promptDisplay"), std::optional<std::string>("Anime, Watercolor")) << "in pick order";

    // Picked, then a touch above the sheet: the page goes and the prompt stays as it was.
    ASSERT_TRUE(s.openPage("styleB", "style"));
    EXPECT_EQ(innerTextOf(s.app, "clearAllB"), std::optional<std::string>("Clear All")) << "the picks were emptied";
    ASSERT_TRUE(s.app.tapText("Fantasy"));
    s.app.advance(0.3);
    ASSERT_TRUE(s.app.tap(195, 40));
    s.app.advance(1);
    EXPECT_FALSE(s.app.findId("style"));
    names = postedNames(s.app);
    EXPECT_EQ(std::find(names.begin(), names.end(), "discover.style"), names.end());
    EXPECT_EQ(textOf(s.app, "promptDisplay"), std::optional<std::string>("Anime, Watercolor"));

    EXPECT_TRUE(quit(s.app));
}

TEST(PagesSession, ColoursFromTheAdvancedSettingsJoinItsPrompt)
{
    PromptScreenSession s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openAdvanced());
    ASSERT_TRUE(s.openPage("colorsB", "colors"));
    auto cells = s.app.find("restorationIdentifier", "optionsCol");
    ASSERT_FALSE(cells.empty());
    // The first colour of the grid: its name is the first text under the collection.
    auto first = innerTextOf(s.app, "optionsCol");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(s.app.tapText(*first));
    s.app.advance(0.3);
    EXPECT_EQ(innerTextOf(s.app, "clearAllB"), std::optional<std::string>("Clear All (1)"));
    ASSERT_TRUE(s.closePage("colors"));
    // The advanced prompt leaves a space after a chosen word, ready for more.
    auto prompt = textOf(s.app, "promptDisplay");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->substr(0, prompt->find_last_not_of(' ') + 1), *first);
    EXPECT_TRUE(quit(s.app));
}

TEST(PagesSession, ImageSizeSlidersSetTheSizeTheAdvancedSettingsShow)
{
    PromptScreenSession s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openAdvanced());
    EXPECT_EQ(innerTextOf(s.app, "sizeRow"), std::optional<std::string>("Size"));
    ASSERT_TRUE(s.openPage("sizeRow", "imageSize"));
    EXPECT_TRUE(s.app.findText("512x512")) << "the preview names the size";

    // Width to its lower end: 256, and the preview turns twice as high as wide.
    ASSERT_TRUE(s.dragSlider("widthSlider", 1.0, false));
    s.app.advance(0.5);
    auto preview = s.app.findText("256x512");
    ASSERT_TRUE(preview);
    EXPECT_NEAR(preview->height / preview->width, 2.0, 0.05);
    ASSERT_TRUE(s.closePage("imageSize"));

    Json tree = s.app.send({{"cmd", "tree"}});
    EXPECT_NE(tree.dump().find("\"text\":\"256x512\""), std::string::npos) << "the size row reads 256x512";
    // Opened again, the page starts from the size chosen.
    ASSERT_TRUE(s.openPage("sizeRow", "imageSize"));
    EXPECT_TRUE(s.app.findText("256x512"));
    EXPECT_TRUE(quit(s.app));
}

TEST(PagesSession, UploadTakesAPickedPictureKeepsItAndRemovesIt)
{
    PromptScreenSession s;
    const auto picked = s.app.home() / "wide.png";
    Picture wide = Picture::draw({3000, 2000}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.8, 0.3, 0.2);
        cairo_paint(cr);
    });
    ASSERT_TRUE(wide.writePNG(picked));
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openAdvanced());
    ASSERT_TRUE(s.openPage("uploadRow", "upload"));
    EXPECT_FALSE(s.app.findId("removeInputB")) << "no picture yet";

    ASSERT_TRUE(s.app.send({{"cmd", "pickFile"}, {"path", picked.string()}}).value("ok", false));
    ASSERT_TRUE(s.app.tapId("uploadB"));
    ASSERT_TRUE(s.app.waitForId("removeInputB"));
    s.app.advance(1);
    auto shown = s.app.findId("inputImage");
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->width / shown->height, 1.5, 0.02) << "the picture keeps its proportions";

    // The strength slider to its upper end reads as a percentage.
    ASSERT_TRUE(s.dragSlider("strengthSlider", 0.5, true));
    s.app.advance(0.5);
    Json tree = s.app.send({{"cmd", "tree"}});
    EXPECT_NE(tree.dump().find("%\""), std::string::npos);
    ASSERT_TRUE(s.closePage("upload"));

    // Opened again, the picture is still the input; Remove brings the empty state back.
    ASSERT_TRUE(s.openPage("uploadRow", "upload"));
    ASSERT_TRUE(s.app.findId("removeInputB"));
    ASSERT_TRUE(s.app.tapId("removeInputB"));
    s.app.advance(1);
    EXPECT_FALSE(s.app.findId("removeInputB"));
    EXPECT_TRUE(s.app.findId("uploadB"));
    ASSERT_TRUE(s.closePage("upload"));
    ASSERT_TRUE(s.openPage("uploadRow", "upload"));
    EXPECT_FALSE(s.app.findId("removeInputB")) << "the removal was kept";
    EXPECT_TRUE(quit(s.app));
}

TEST(PagesSession, SettingsSharesTheStorePageAndOpensTheQuestions)
{
    PromptScreenSession s(Environment{{"QUILLMERE_STORE_URL", "https://example.org/quillmere"}});
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openPage("settingsB", "settings"));
    for (const char* row : {"shareB", "feedbackB", "followB", "faqsB"})
        EXPECT_TRUE(s.app.findId(row)) << row;

    ASSERT_TRUE(s.app.tapId("shareB"));
    s.app.advance(0.5);
    EXPECT_EQ(s.app.send({{"cmd", "pasteboard"}}).value("text", Json()), Json("https://example.org/quillmere"));

    ASSERT_TRUE(s.openPage("faqsB", "faqs"));
    auto second = s.app.findText("Where is my prompt sent?");
    ASSERT_TRUE(second);
    // A question opens to show its answer, pushing the next one down, and closes again.
    ASSERT_TRUE(s.app.tapText("What does Quillmere do?"));
    s.app.advance(1);
    auto opened = s.app.findText("Where is my prompt sent?");
    ASSERT_TRUE(opened);
    EXPECT_GT(opened->y, second->y + 20);
    ASSERT_TRUE(s.app.tapText("What does Quillmere do?"));
    s.app.advance(1);
    auto closed = s.app.findText("Where is my prompt sent?");
    ASSERT_TRUE(closed);
    EXPECT_NEAR(closed->y, second->y, 1);

    ASSERT_TRUE(s.closePage("faqs"));
    EXPECT_TRUE(quit(s.app));
}

TEST(PagesSession, GuidesOpenFromTheAdvancedSettingsAndExpand)
{
    PromptScreenSession s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.openAdvanced());
    ASSERT_TRUE(s.openPage("guidesB", "guides"));
    // A guide opens to its full height, pushing the one under it down.
    auto below = s.app.findText("Image strength");
    ASSERT_TRUE(below);
    ASSERT_TRUE(s.app.tapText("Input picture")); // the topmost match: the guide's title
    s.app.advance(1);
    auto pushed = s.app.findText("Image strength");
    ASSERT_TRUE(pushed);
    EXPECT_GT(pushed->y, below->y + 20) << "the guide opened to its full height";
    ASSERT_TRUE(s.closePage("guides"));
    EXPECT_TRUE(s.app.findId("sizeRow")) << "back on the advanced settings";
    EXPECT_TRUE(quit(s.app));
}

} // namespace
} // namespace qm
