/*
 * Opens five discover pages (style, image size, upload, FAQs, shortcuts) in turn in a 320 by 568
 * window and checks that each named control has a size, lies inside the window and starts no
 * higher than the top of its page's sheet. SetUp builds a catalogue-backed Model over a
 * HistoryStore and UserDefaults kept in a temporary home folder. Each block opens its page, checks
 * it, then closes it and waits out the slide before the next page opens. The upload block installs
 * fake system services and a 900 by 600 input picture before it opens, and removes both afterwards
 * so the later blocks see neither.
 */
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverImageSize.h"
#include "compose/pages/DiscoverShortcuts.h"
#include "compose/pages/DiscoverStyle.h"
#include "compose/pages/DiscoverUpload.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/window/SystemServices.h"
#include "tests/compose/pages/PageFixture.h"

namespace qm {
namespace {

// The smallest phone the app supports: every control of every page stays on screen.
class SmallWindowTest : public test::PageFixture {
protected:
    // expectReachable also writes 320 and 568 out as literals, so a change here must be made there
    // too.
    Size windowSize() const override { return {320, 568}; }

    void SetUp() override
    {
        PageFixture::SetUp();
        auto catalogue = Catalogue::fromFile(Catalogue::resourcePath());
        // The store below is given *defaults and the model is given *store, so these three are
        // built in this order.
        defaults = std::make_unique<UserDefaults>(home.path() / "defaults.json");
        store = std::make_unique<HistoryStore>(home.path() / "ArtImages", *defaults);
        model = std::make_unique<Model>(catalogue, *store);
    }
    // Whether `view` is visible and wholly inside the window and inside the page's sheet.
    void expectReachable(const DiscoverPopPage& page, const View& view, const char* what)
    {
        // Both frames are converted to window coordinates so the control and its sheet compare
        // directly.
        const Rect frame = inWindow(view);
        const Rect sheet = inWindow(*page.box());
        SCOPED_TRACE(what);
        EXPECT_GT(frame.size.width, 0);
        EXPECT_GT(frame.size.height, 0);
        EXPECT_GE(frame.minX(), 0);
        // The 1e-9 slack lets a control that ends exactly on the window edge pass despite
        // floating-point rounding.
        EXPECT_LE(frame.maxX(), 320 + 1e-9);
        // The top is measured against the sheet's top rather than 0, so a control pushed above the
        // visible sheet fails even if it is still inside the window.
        EXPECT_GE(frame.minY(), sheet.minY());
        EXPECT_LE(frame.maxY(), 568 + 1e-9);
        // Checks that the sheet itself starts on screen, since the check above only compares
        // against it.
        EXPECT_GE(sheet.minY(), 0);
    }
    void close(DiscoverPopPage& page)
    {
        page.closePage();
        // Waiting the full slide lets the page leave before the next block presents another one.
        settle(DiscoverPopPage::kSlideDuration);
    }

    test::TempDir home;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<Model> model;
};

TEST_F(SmallWindowTest, EveryControlOfThePagesIsOnScreen)
{
    {
        auto page = std::make_shared<DiscoverStyle>(model->discover->styles);
        open(page);
        auto& layout = dynamic_cast<DiscoverStyleLayout&>(*page->view());
        expectReachable(*page, *layout.doneButton, "style: Done");
        expectReachable(*page, *layout.search, "style: search");
        expectReachable(*page, *layout.clearBox, "style: clear");
        expectReachable(*page, *layout.col, "style: grid");
        // The grid's height is compared with the item height that itemSize derives from the grid's
        // own width, so a grid squeezed below one row fails.
        EXPECT_GE(layout.col->bounds().size.height, DiscoverStyleLayout::itemSize(layout.col->bounds().size.width).height)
            << "at least one whole row of options shows";
        close(*page);
    }
    {
        auto page = std::make_shared<DiscoverImageSize>(model->discover);
        open(page);
        auto& layout = dynamic_cast<DiscoverImageSizeLayout&>(*page->view());
        expectReachable(*page, *layout.widthSlider, "size: width");
        expectReachable(*page, *layout.heightSlider, "size: height");
        expectReachable(*page, *layout.previewSize, "size: preview");
        expectReachable(*page, *layout.doneButton, "size: Done");
        close(*page);
    }
    {
        SystemServices::shared().installFakes();
        // A 900 by 600 picture gives the upload page an input, so its picture view and Remove
        // button are laid out and can be checked.
        model->discover->value->imageInput = Picture::draw({900, 600}, 1, [](cairo_t* cr) { cairo_paint(cr); });
        auto page = std::make_shared<DiscoverUpload>(model->discover, SystemServices::shared(),
                                                     PartialConvolution::shared());
        open(page);
        auto& layout = dynamic_cast<DiscoverUploadLayout&>(*page->view());
        expectReachable(*page, *layout.removeInputB, "upload: Remove");
        expectReachable(*page, *layout.imageView, "upload: picture");
        expectReachable(*page, *layout.slider, "upload: strength");
        expectReachable(*page, *layout.strengthText, "upload: percentage");
        close(*page);
        // Clears the picture and the fakes so the FAQs and shortcuts blocks start without them.
        model->discover->value->imageInput.reset();
        SystemServices::shared().reset();
    }
    {
        auto page = std::make_shared<DiscoverFAQs>(*model);
        open(page);
        auto& layout = dynamic_cast<DiscoverFAQsLayout&>(*page->view());
        expectReachable(*page, *layout.scroll, "faqs: list");
        ASSERT_FALSE(layout.rows().empty());
        // A content height greater than the visible height shows that the list is too long to fit
        // and must scroll.
        EXPECT_GT(layout.scroll->contentSize().height, layout.scroll->bounds().size.height) << "the rest scrolls";
        close(*page);
    }
    {
        auto page = std::make_shared<DiscoverShortcuts>();
        open(page);
        auto& layout = *page->layout();
        expectReachable(*page, *layout.doneButton, "shortcuts: Done");
        expectReachable(*page, *layout.scroll, "shortcuts: list");
        // Every row lies inside what the list scrolls through, and none is wider than it.
        const auto& rows = layout.rows();
        ASSERT_FALSE(rows.empty());
        // Only the last row is compared with the content height, which assumes the rows are
        // ordered top to bottom.
        EXPECT_LE(rows.back()->frame().maxY(), layout.scroll->contentSize().height);
        for (const auto& row : rows)
            EXPECT_LE(row->action->frame().maxX(), layout.scroll->bounds().size.width + 1e-9);
        close(*page);
    }
}

} // namespace
} // namespace qm
