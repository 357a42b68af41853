/*
 * Tests the settings page against fake system services for the pasteboard, mail and URL opening.
 * SetUp installs the fakes and builds defaults, a one-question model and a UX object holding the
 * feedback address and store page. openPage builds the page with an optional social page and a
 * factory that makes, keeps and returns the FAQ page, then presents it. Rows are tapped and given
 * time past their press flash, then the fakes show what each service received. TearDown releases
 * the page before resetting the shared services.
 */
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverSettings.h"
#include "compose/pages/DiscoverShortcuts.h"
#include "compose/editing/Shortcuts.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/window/SystemServices.h"
#include "results/rating/UX.h"
#include "tests/compose/pages/PageFixture.h"
#include "ui/menus/AlertView.h"

namespace qm {
namespace {

const char* kStore = "https://store.example.org/quillmere";
const char* kSocial = "https://social.example.org/quillmere";
const char* kMail = "feedback@example.org";

class SettingsPageTest : public test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        fakes = SystemServices::shared().installFakes();
        defaults = std::make_unique<UserDefaults>(home.path() / "defaults.json");
        store = std::make_unique<HistoryStore>(home.path() / "ArtImages", *defaults);
        auto catalogue = Catalogue::parse(R"({"FAQsQuestion": ["Why?"], "FAQsAnswer": ["Because."]})");
        ASSERT_TRUE(catalogue.ok());
        model = std::make_unique<Model>(catalogue.value(), *store);
        ux = std::make_unique<UX>(*defaults, SystemServices::shared(), kMail, kStore);
    }
    void TearDown() override
    {
        page.reset();
        SystemServices::shared().reset();
        PageFixture::TearDown();
    }
    // Passing std::nullopt builds a page with no social page, which Follow reports in a toast.
    void openPage(std::optional<std::string> social = kSocial)
    {
        // The factory keeps the FAQ page in `faqs` so tests can check the page the row opened.
        page = std::make_shared<DiscoverSettings>(*ux, SystemServices::shared(), std::move(social), [this] {
            faqs = std::make_shared<DiscoverFAQs>(*model);
            return faqs;
        });
        open(page);
    }
    DiscoverSettingsLayout& layout() { return dynamic_cast<DiscoverSettingsLayout&>(*page->view()); }
    void tapRow(const View& row)
    {
        tapView(row);
        settle(0.5); // past the row's press flash
    }
    // Returns the text of the first AlertView among the page's root subviews, or an empty string
    // when none is shown.
    std::string toastText() const
    {
        for (const auto& child : page->view()->subviews())
            if (auto* alert = dynamic_cast<AlertView*>(child.get()))
                return alert->content->text();
        return {};
    }

    test::TempDir home;
    // Handles to the installed fakes, read to see what each service was given.
    FakeSystemServices fakes;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<Model> model;
    std::unique_ptr<UX> ux;
    std::shared_ptr<DiscoverSettings> page;
    std::shared_ptr<DiscoverFAQs> faqs;
};

TEST_F(SettingsPageTest, RowsAre56HighWithTheirIdentifiers)
{
    openPage();
    EXPECT_EQ(page->view()->restorationIdentifier(), "settings");
    // Identifiers of the rows in their order from top to bottom.
    const char* ids[] = {"shareB", "feedbackB", "followB", "faqsB", "shortcutsB"};
    ASSERT_EQ(layout().rows.size(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(layout().rows[i]->restorationIdentifier(), ids[i]);
        EXPECT_DOUBLE_EQ(layout().rows[i]->frame().size.height, SettingsRow::kHeight);
    }
    // The footer carries the version the project declares, not one written into the page.
    EXPECT_EQ(layout().footer->text(), std::string("Quillmere ") + QUILLMERE_PROJECT_VERSION);
}

TEST_F(SettingsPageTest, ShareFeedbackAndFollowReachTheirServices)
{
    openPage();
    tapRow(*layout().shareB);
    // Share puts the store page on the pasteboard.
    EXPECT_EQ(fakes.pasteboard->string(), std::optional<std::string>(kStore)) << "the store page was handed on";

    tapRow(*layout().feedbackB);
    // Exactly one mail was composed, addressed to the feedback address.
    ASSERT_EQ(fakes.mailComposer->composed.size(), 1u);
    EXPECT_EQ(fakes.mailComposer->composed[0].recipient, kMail);

    tapRow(*layout().followB);
    // Follow opened the social page and nothing else.
    EXPECT_EQ(fakes.urlOpener->opened, (std::vector<std::string>{kSocial}));
    EXPECT_TRUE(isShown(*page)) << "the page stays open";
}

TEST_F(SettingsPageTest, FollowWithoutASocialPageSaysSo)
{
    openPage(std::nullopt);
    tapRow(*layout().followB);
    // Nothing is opened; the toast carries the page's own message instead.
    EXPECT_TRUE(fakes.urlOpener->opened.empty());
    EXPECT_EQ(toastText(), DiscoverSettings::kNoSocialPage);
}

TEST_F(SettingsPageTest, TheQuestionsPageStacksOverTheSettingsAndClosesBackToThem)
{
    openPage();
    tapView(*layout().faqsB);
    settle(DiscoverPopPage::kSlideDuration);
    ASSERT_TRUE(faqs);
    EXPECT_EQ(page->presentedViewController(), faqs.get());
    EXPECT_TRUE(isShown(*faqs));

    tap({20, 20}); // outside both sheets
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(isShown(*faqs));
    EXPECT_TRUE(isShown(*page));
    // The tap outside closed only the stacked page; the settings page is not closing.
    EXPECT_FALSE(page->isClosing());
}

TEST_F(SettingsPageTest, TheShortcutsRowListsEveryShortcutOverTheSettings)
{
    openPage();
    tapView(*layout().shortcutsB);
    settle(DiscoverPopPage::kSlideDuration);
    // Null if the presented page is not the shortcuts page, which the assertion stops on.
    auto* shortcuts = dynamic_cast<DiscoverShortcuts*>(page->presentedViewController());
    ASSERT_TRUE(shortcuts);
    EXPECT_EQ(shortcuts->view()->restorationIdentifier(), "shortcuts");
    const auto& rows = shortcuts->layout()->rows();
    ASSERT_EQ(rows.size(), kShortcuts.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(kShortcuts[i].keys);
        EXPECT_EQ(rows[i]->keys->text(), kShortcuts[i].keys);
        EXPECT_EQ(rows[i]->action->text(), kShortcuts[i].action);
        // Each row holds its text whole, below the one before.
        EXPECT_GE(rows[i]->frame().size.height, rows[i]->action->frame().maxY());
        if (i > 0) {
            EXPECT_GE(rows[i]->frame().minY(), rows[i - 1]->frame().maxY());
        }
    }
    // Each of these chords must appear in the shortcut list; a failure names the missing one.
    for (const char* keys : {"Ctrl+Enter", "Escape", "Ctrl+V", "Ctrl+C", "Ctrl+Shift+C", "Ctrl+Z", "Ctrl+Shift+Z"})
        EXPECT_TRUE(std::any_of(kShortcuts.begin(), kShortcuts.end(), [&](const Shortcut& s) { return s.keys == keys; }))
            << keys;

    // Escape goes to the front page, the shortcut list.
    EXPECT_TRUE(host->onKey("Escape"));
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_TRUE(isShown(*page)) << "Escape closed only the list";
}

} // namespace
} // namespace qm
