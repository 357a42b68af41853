// The content source of the prompt screen's grids: rows of samples and of kept pictures,
// their order and labels, and what a tap on a card opens.

#include "tests/library/browse/BrowseFixture.h"

#include "app/Screens.h"
#include "library/browse/DiscoverDiscover_HistoryHandle.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Storyboard.h"
#include "platform/window/HeadlessWindowHost.h"
#include "ui/grid/ImageCollection.h"
#include "ui/grid/ImageCollectionCell.h"
#include "ui/grid/ImageCollectionLayout.h"

namespace qm::test {
namespace {

// Gives the model five sample prompts and four picture names. "missing" gets no artwork file, and
// the fifth prompt has no name at all, which the sample test depends on.
class HistoryHandleTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        makeModel({{"discoverKeywords", {"a red fox", "a glass city", "two moons", "an old map", "a tiny robot"}},
                   {"discoverImages", {"sample0", "sample1", "missing", "sample3"}}});
        addArtwork("sample0", {60, 90});
        addArtwork("sample1", {80, 40});
        addArtwork("sample3", {50, 50});
    }
    // Each call builds a new source over the fixture's model, catalogue and artwork, with its own
    // default CardPictures. Its result route only records into `calls` and returns no screen, so
    // no result screen is ever built.
    std::shared_ptr<DiscoverDiscover_HistoryHandle> handle(HandleType type)
    {
        return std::make_shared<DiscoverDiscover_HistoryHandle>(type, *model, *catalogue, *artwork,
                                                                std::make_shared<CardPictures>(),
                                                                ResultCalls::recorder(calls));
    }
    // Shared with the recorder's lambdas, so what they record can still be read after the route
    // has been copied into a handle.
    std::shared_ptr<ResultCalls> calls = std::make_shared<ResultCalls>();
};

// The row ids in the handle's current model order. Tests read it after a new handle or a reload to
// see both order and filtering.
std::vector<std::string> idsOf(const DiscoverDiscover_HistoryHandle& h)
{
    std::vector<std::string> ids;
    for (const auto& row : h.model())
        ids.push_back(row.id);
    return ids;
}

// The three ids are kept out of order and compared as text, so "999.5" comes first because '9' is
// above '1', and "1700000000.25" comes before "1699999999.5" because "17" is above "16". Each
// row's labels are its prompt, its pixel size and its seed.
TEST_F(HistoryHandleTest, KeptPicturesListNewestFirstByTheirIdTextWithThreeLines)
{
    EXPECT_TRUE(handle(HandleType::history)->model().empty());

    keep("1699999999.5", "a harbour", 7);
    keep("1700000000.25", "an owl", 42, {512, 384});
    // Compared as text: "999.5" sorts above both, though it is the smallest number.
    keep("999.5", "a comet", 1000000);
    auto history = handle(HandleType::history);
    EXPECT_EQ(idsOf(*history), (std::vector<std::string>{"999.5", "1700000000.25", "1699999999.5"}));
    // Row 1 is the owl, kept at 512x384 rather than the default 64x48.
    EXPECT_EQ(history->model()[1].labels, (std::vector<std::string>{"an owl", "Size: 512x384", "Seed: 42"}));
    EXPECT_EQ(history->model()[0].labels[2], "Seed: 1000000");

    // Reloading follows the history.
    model->discover->historyInfo.remove("999.5");
    history->reload();
    EXPECT_EQ(idsOf(*history), (std::vector<std::string>{"1700000000.25", "1699999999.5"}));
}

TEST_F(HistoryHandleTest, TheSearchKeepsTheRecordsItFindsNewestFirst)
{
    keep("1700000001.0", "a harbour at dusk", 7);
    keep("1700000002.0", "an owl in the snow", 42);
    keep("1700000003.0", "a quiet harbour", 42);
    auto history = handle(HandleType::history);
    // Plain words match the prompt and "seed:42" matches the seed; together they must both hold.
    // "seed:" with no number and the empty query keep every record.
    struct Case {
        const char* query;
        std::vector<std::string> ids;
    } cases[] = {
        {"harbour", {"1700000003.0", "1700000001.0"}},
        {"seed:42", {"1700000003.0", "1700000002.0"}},
        {"harbour seed:42", {"1700000003.0"}},
        {"seed:", {"1700000003.0", "1700000002.0", "1700000001.0"}},
        {"comet", {}},
        {"", {"1700000003.0", "1700000002.0", "1700000001.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        history->setSearch(c.query);
        history->reload();
        EXPECT_EQ(idsOf(*history), c.ids);
    }
    // A record kept while searching shows when it matches.
    history->setSearch("owl");
    // Kept after the search was set, yet it is found, because the filter is applied again on
    // reload.
    keep("1700000004.0", "a snowy owl", 3);
    history->reload();
    EXPECT_EQ(idsOf(*history), (std::vector<std::string>{"1700000004.0", "1700000002.0"}));
}

TEST_F(HistoryHandleTest, SamplesPairPromptsWithPicturesByPosition)
{
    auto discover = handle(HandleType::discover);
    // Never shown; it is only handed to itemImageSize.
    ImageCollection grid;
    ASSERT_EQ(discover->model().size(), 5u);
    for (const auto& row : discover->model()) {
        // Samples have no history id and one label, their prompt.
        EXPECT_EQ(row.id, "");
        EXPECT_EQ(row.labels.size(), 1u);
    }
    EXPECT_EQ(discover->model()[0].labels[0], "a red fox");
    EXPECT_EQ(discover->itemImageSize(grid, 0), (Size{60, 90}));
    EXPECT_EQ(discover->itemImageSize(grid, 1), (Size{80, 40}));
    // A name without a picture, and a prompt past the end of the names: empty pictures,
    // laid out as square cards.
    EXPECT_TRUE(discover->model()[2].picture.isEmpty());
    EXPECT_TRUE(discover->model()[4].picture.isEmpty());
    // Row 4, "a tiny robot", has no fifth name, so its picture is empty and it is laid out at 1x1,
    // a square. Row 2, "two moons", pairs with "missing".
    EXPECT_EQ(discover->itemImageSize(grid, 4), (Size{1, 1}));
}

// A screen holding one grid fed by a handle, in a headless window.
class GridScreen : public ViewController {
public:
    std::shared_ptr<ImageCollection> grid = std::make_shared<ImageCollection>();

protected:
    void viewDidLoad() override
    {
        // Assumes the grid's layout is an ImageCollectionLayout; the padding set here shapes the
        // card width read in the tests.
        auto& masonry = static_cast<ImageCollectionLayout&>(grid->layout());
        masonry.contentPadding = {12, 24};
        masonry.cellsPadding = {8, 8};
        view()->addSubview(grid);
    }
};

class HandleGridTest : public HistoryHandleTest {
protected:
    // Setting the root and settling first loads the screen's view, so its bounds are known before
    // the grid's frame is set. The delegate and item count must be in place before reloadData, and
    // the second settle lays out the cells.
    void show(std::shared_ptr<DiscoverDiscover_HistoryHandle> source)
    {
        shown = std::move(source);
        screen = std::make_shared<GridScreen>();
        host.window().setRootViewController(screen);
        settle();
        screen->grid->setFrame(screen->view()->bounds());
        screen->grid->colDelegate = shown;
        screen->grid->setNumberOfItems(int(shown->model().size()));
        screen->grid->reloadData();
        settle();
    }
    // Optionally moves the virtual clock on, runs queued main-loop work, then prepares a frame so
    // pending layout is applied.
    void settle(double seconds = 0)
    {
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host.window().prepareFrame();
    }
    // Null when the row has no laid-out cell or the cell is not an ImageCollectionCell.
    std::shared_ptr<ImageCollectionCell> card(int row)
    {
        return std::dynamic_pointer_cast<ImageCollectionCell>(screen->grid->cellForItem({0, row}));
    }
    void tapCard(int row)
    {
        auto c = card(row);
        ASSERT_TRUE(c);
        // Converting to nullptr gives window coordinates, which the host's pointer events take. A
        // down and up at one point make a tap.
        Point at = c->convert(c->bounds().center(), nullptr);
        host.pointerDown(at);
        host.pointerUp(at);
        settle();
    }
    void TearDown() override
    {
        // Undoes the registration made by the sample tap test. The screen is released before the
        // fixture tears the model down.
        Storyboard::unregisterScreen("OpenSample", "sampleNavi");
        screen.reset();
        HistoryHandleTest::TearDown();
    }

    // The window is 390x844 points at scale 2, the factor used for card pixels below.
    HeadlessWindowHost host{{390, 844}, 2};
    std::shared_ptr<GridScreen> screen;
    std::shared_ptr<DiscoverDiscover_HistoryHandle> shown;
};

TEST_F(HandleGridTest, HistoryCardsCarryTheirIdsAndShowPicturesAtCardSize)
{
    keep("1700000000.25", "an owl", 42, {512, 512});
    keep("1699999999.5", "a harbour", 7, {512, 512});
    // As at a launch: pictures read back from their files, not yet decoded.
    model->discover->historyInfo.assign(store->loadHistory());
    show(handle(HandleType::history));

    auto first = card(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->restorationIdentifier(), "1700000000.25");
    EXPECT_TRUE(first->enableDelete());
    ASSERT_EQ(first->labels.size(), 3u);
    EXPECT_EQ(first->labels[1]->text(), "Size: 512x512");

    const double cardWidth = static_cast<ImageCollectionLayout&>(screen->grid->layout()).width;
    // Pixels are the card width less 16, times the scale, rounded up; a 100-point width gives
    // (100-16)*2 = 168.
    const int cardPixels = int(std::ceil((cardWidth - 16) * 2));
    // The copy is made in the background and shown when it arrives.
    ASSERT_TRUE(loop().runUntil([&] { return first->imgV->image().pixelWidth() == cardPixels; }, 10));
    EXPECT_EQ(first->imgV->image().size(), (Size{512, 512}));
    // The kept picture itself was never decoded for the grid.
    const Picture& kept = model->discover->historyInfo.find("1700000000.25")->image;
    EXPECT_FALSE(kept.isDecoded());
}

TEST_F(HandleGridTest, TappingASampleOpensTheSampleViewerWithItsPrompt)
{
    int samplesShown = 0;
    Storyboard::registerScreen("OpenSample", "sampleNavi", [&] {
        ++samplesShown;
        return std::make_shared<ViewController>();
    });
    // Set beforehand so that the check further down shows the sample tap clears it.
    model->discover->value->isQuick = true;
    show(handle(HandleType::discover));
    auto c = card(1);
    ASSERT_TRUE(c);
    // Taken before the tap, in the screen view's coordinates, to compare with the frame the tap
    // hands on.
    const Rect pictureFrame = c->imgV->convert(c->imgV->bounds(), screen->view().get());
    tapCard(1);

    EXPECT_EQ(samplesShown, 1);
    EXPECT_TRUE(screen->presentedViewController());
    const OpenImageValue& open = *model->openImageValue;
    EXPECT_EQ(open.id, "");
    EXPECT_EQ(open.keywords, std::optional<std::string>("a glass city"));
    EXPECT_EQ(open.frame, pictureFrame);
    ASSERT_EQ(open.images.size(), 1u);
    ASSERT_TRUE(open.images[0]);
    EXPECT_EQ(open.images[0]->size(), (Size{80, 40}));
    EXPECT_TRUE(open.isAnimate);
    EXPECT_FALSE(open.isGen);
    EXPECT_FALSE(model->discover->value->isQuick);
    // A sample opens through the storyboard screen, never through the result route.
    EXPECT_TRUE(calls->opened.empty());
}

TEST_F(HandleGridTest, TappingAKeptPictureOpensItsResultPresentedWithoutATransition)
{
    keep("1700000000.25", "an owl", 42, {512, 384});
    show(handle(HandleType::history));
    tapCard(0);

    ASSERT_EQ(calls->opened.size(), 1u);
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
    EXPECT_TRUE(calls->opened[0].presentModally);
    // A kept picture opens modally over the grid's screen with no animation, as neither a repeat
    // nor onboarding.
    EXPECT_EQ(calls->opened[0].animation, ResultAnimation::none);
    EXPECT_FALSE(calls->opened[0].isAgain);
    EXPECT_FALSE(calls->opened[0].isOnboarding);
    const OpenImageValue& open = *model->openImageValue;
    EXPECT_EQ(open.id, "1700000000.25");
    EXPECT_EQ(open.keywords, std::optional<std::string>("an owl"));
    ASSERT_EQ(open.images.size(), 1u);
    // The viewer gets the kept picture itself, not the card's smaller copy.
    EXPECT_TRUE(open.images[0]->isSameAs(model->discover->historyInfo.find("1700000000.25")->image));
}

} // namespace
} // namespace qm::test
