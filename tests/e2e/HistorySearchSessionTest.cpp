// The history page's search field in the real app: words and exact filters narrow the
// grid while they are typed, and clearing the field brings every card back.

#include "library/store/HistoryStore.h"
#include "service/DiscoverValue.h"
#include "tests/e2e/ComposeSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A home with onboarding done and three kept pictures, written by the store the app uses.
class KeptHome {
public:
    KeptHome()
    {
        UserDefaults defaults(dir_.path() / "data" / "defaults.json");
        (void)defaults.set("didOnboard", DefaultsValue(true));
        HistoryStore store(dir_.path() / "docs" / "Quillmere" / "ArtImages", defaults);
        DiscoverValue::HistoryMap kept;
        kept.emplace(kFox, item("a red fox in the snow", 42));
        kept.emplace(kLighthouse, item("a lighthouse at night", 7));
        kept.emplace(kBalloon, item("a red balloon over the sea", 9));
        saved_ = store.saveHistory(kept).ok();
    }
    bool saved() const { return saved_; }
    std::vector<std::pair<std::string, std::string>> environment() const
    {
        return {{"QUILLMERE_DATA_HOME", (dir_.path() / "data").string()},
                {"QUILLMERE_DOCUMENTS_DIR", (dir_.path() / "docs").string()}};
    }

    static constexpr const char* kFox = "1700000001.5";
    static constexpr const char* kLighthouse = "1700000002.5";
    static constexpr const char* kBalloon = "1700000003.5";

private:
    static DiscoverValue::HistoryItem item(const std::string& prompt, int64_t seed)
    {
        auto value = std::make_shared<DiscoverValue::Value>();
        value->setPrompt(prompt);
        value->seedNumber = seed;
        Picture picture = Picture::draw({64, 64}, 1, [seed](cairo_t* cr) {
            cairo_set_source_rgb(cr, double(seed % 10) / 10, 0.4, 0.6);
            cairo_paint(cr);
        });
        return {picture, value};
    }

    test::TempDir dir_;
    bool saved_ = false;
};

std::vector<std::string> sorted(std::vector<std::string> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(HistorySearchSession, WordsAndFiltersNarrowTheGridWhileTyped)
{
    KeptHome home;
    ASSERT_TRUE(home.saved());
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("promptInput"));
    app.advance(1);
    ASSERT_TRUE(app.tapId("page1"));
    app.advance(1);
    const std::vector<std::string> all{KeptHome::kFox, KeptHome::kLighthouse, KeptHome::kBalloon};
    ASSERT_TRUE(app.waitUntil([&] { return sorted(historyCards(app)) == all; }));

    ASSERT_TRUE(app.tapId("historySearch"));
    app.advance(0.5);
    ASSERT_TRUE(app.send({{"cmd", "type"}, {"text", "red"}}).value("ok", false));
    app.advance(0.5);
    EXPECT_EQ(sorted(historyCards(app)), (std::vector<std::string>{KeptHome::kFox, KeptHome::kBalloon}));

    ASSERT_TRUE(app.send({{"cmd", "type"}, {"text", " seed:42"}}).value("ok", false));
    app.advance(0.5);
    EXPECT_EQ(historyCards(app), std::vector<std::string>{KeptHome::kFox});

    // Nothing matches: an empty grid, not an error.
    ASSERT_TRUE(app.send({{"cmd", "type"}, {"text", "0"}}).value("ok", false));
    app.advance(0.5);
    EXPECT_TRUE(historyCards(app).empty());

    // Deleting the query back to nothing shows every card again.
    for (int i = 0; i < int(std::string("red seed:420").size()); ++i)
        app.send({{"cmd", "key"}, {"key", "Backspace"}});
    app.advance(0.5);
    EXPECT_EQ(sorted(historyCards(app)), all);

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
