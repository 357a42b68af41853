/*
 * Drives ImageCollection, a grid of picture cards with text lines, inside a test window. It covers
 * card sizing from the picture's shape, how cards are built and restyled on reuse, tap selection,
 * scroll forwarding, long-press delete mode and the delete flow, which asks first and then
 * notifies. Source acts as the content and scroll delegate and records what the grid asks of it.
 * Touches go through the window's touch dispatcher and are followed by frame(), which lays out and
 * drains the virtual loop, so cell state is read only after a full pass.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Palette.h"
#include "platform/views/AlertController.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/grid/GeometryPrinting.h"
#include "ui/grid/ImageCollection.h"
#include "ui/grid/ImageCollectionCell.h"
#include "ui/touch/UIViewBiggerPoint.h"

#include <cmath>
#include <set>

namespace qm {
namespace {

// A content source of rows with picture sizes, two text lines each and an identifier.
class Source : public ImageCollectionDelegate, public ScrollViewDelegate {
public:
    // Picture size per row, returned as-is by itemImageSize.
    std::vector<Size> sizes;
    std::vector<std::string> ids;
    // How many label strings itemLabels returns for each row.
    int lines = 2;
    // Handed to each card in configureCell, so a change reaches only cards configured afterwards.
    bool enableDelete = true;
    // Logs of delegate calls, read back by the tests.
    std::vector<IndexPath> selected;
    int scrolls = 0;
    std::vector<int> loaded;

    void fill(int n)
    {
        sizes.clear();
        ids.clear();
        for (int i = 0; i < n; ++i) {
            // Row i is 100 wide and 100 + 50 * (i % 3) tall: rows 0, 1 and 2 are 100, 150 and 200
            // tall, then the pattern repeats.
            sizes.push_back({100, double(100 + (i % 3) * 50)});
            ids.push_back("id-" + std::to_string(i));
        }
    }
    Size itemImageSize(ImageCollection&, int row) override { return sizes[size_t(row)]; }
    std::vector<std::string> itemLabels(ImageCollection&, int row) override
    {
        std::vector<std::string> out;
        for (int l = 0; l < lines; ++l)
            out.push_back("row " + std::to_string(row) + " line " + std::to_string(l));
        return out;
    }
    void itemSelected(ImageCollection&, const IndexPath& ip) override { selected.push_back(ip); }
    void loadImage(ImageCollection&, int row, ImageView&) override { loaded.push_back(row); }
    void configureCell(ImageCollection&, int row, ImageCollectionCell& cell) override
    {
        // The identifier ties a card to its row's id, which the delete notification later carries.
        cell.setRestorationIdentifier(ids[size_t(row)]);
        cell.setEnableDelete(enableDelete);
    }
    void scrollViewDidScroll(ScrollView&) override { scrolls++; }
};

class ImageCollectionTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 1);
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<ImageCollectionLayout> layout = std::make_shared<ImageCollectionLayout>();
    std::shared_ptr<ImageCollection> grid = std::make_shared<ImageCollection>(Rect{0, 0, 390, 844}, layout);
    std::shared_ptr<Source> source = std::make_shared<Source>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window->setRootViewController(screen);
        // The grid sits in a view controller's view, so a delete alert has a screen to present on;
        // the last delete test shows a grid without one presents nothing.
        screen->view()->addSubview(grid);
        // The phone's values: the card width is w + 48, so pictures keep their shape.
        layout->contentPadding = {12, 20};
        layout->cellsPadding = {8, 8};
    }
    // Sets the delegate before the count and reload, then runs a frame, so configured cards exist
    // when it returns.
    void show(int n)
    {
        source->fill(n);
        grid->colDelegate = source;
        grid->setNumberOfItems(n);
        grid->reloadData();
        frame();
    }
    void frame()
    {
        // Layout runs in prepareFrame; drain then runs whatever that queued on the virtual loop.
        window->prepareFrame();
        loop().drain();
    }
    // Null when the row has no visible cell or its cell is not an ImageCollectionCell.
    std::shared_ptr<ImageCollectionCell> card(int row)
    {
        return std::dynamic_pointer_cast<ImageCollectionCell>(grid->cellForItem({0, row}));
    }
    std::vector<std::shared_ptr<ImageCollectionCell>> visibleCards()
    {
        std::vector<std::shared_ptr<ImageCollectionCell>> out;
        for (auto& c : grid->visibleCells())
            if (auto k = std::dynamic_pointer_cast<ImageCollectionCell>(c))
                out.push_back(k);
        return out;
    }
    // Middle of the view's bounds, in the window coordinates the touch dispatcher takes.
    Point centre(const View& v) { return v.convert(Point{v.bounds().width() / 2, v.bounds().height() / 2}, nullptr); }
    // Both phases use touch id 1; a tap has no time between them.
    void down(Point p) { window->touchDispatcher().began({{1, p}}); }
    void up(Point p) { window->touchDispatcher().ended({{1, p}}); }
    void tap(Point p)
    {
        down(p);
        up(p);
        frame();
    }
    void longPress(Point p)
    {
        down(p);
        // 0.6 s of virtual time between down and up is enough for the long press, as the
        // delete-mode tests show.
        loop().advance(0.6);
        up(p);
        frame();
    }
    // Counts recognizers named hider on the grid; delete mode adds one and leaving it removes it.
    size_t hiders() const
    {
        size_t n = 0;
        for (auto& g : grid->gestureRecognizers())
            n += g->name() == "hider";
        return n;
    }
    // Null when nothing is presented or the presented controller is not an alert.
    AlertController* alert() const { return dynamic_cast<AlertController*>(screen->presentedViewController()); }
};

struct HeightCase {
    const char* name;
    double boundsWidth;
    int numberOfColumn;
    // Height reserved for the text lines under the picture.
    double labelHeight;
    std::optional<Size> picture; // none: no content source
    Size expected;
};

TEST_F(ImageCollectionTest, CardHeightFollowsThePictureOrIsSquare)
{
    // w = width / n - 4 (n - 1) - 60; height = labelHeight + (w + 32) * h / w' + 34.
    const HeightCase cases[] = {
        {"phone, tall picture", 390, 2, 28, Size{100, 200}, {131, 28 + 163 * 2 + 34}},
        {"phone, wide picture", 390, 2, 28, Size{300, 150}, {131, 28 + 163 * 0.5 + 34}},
        {"three columns, taller labels", 390, 3, 40, Size{50, 50}, {62, 40 + 94 + 34}},
        {"no content source: square", 390, 2, 28, std::nullopt, {131, 131}},
        {"picture without a size: square picture", 390, 2, 28, Size{0, 0}, {131, 28 + 163 + 34}},
    };
    // Phone case: w = 390 / 2 - 4 - 60 = 131. The picture is w + 32 = 163 wide, so a 100 x 200 one
    // is 326 tall and the card is 28 + 326 + 34. Three columns: w = 130 - 8 - 60 = 62 and pictures
    // are 94 wide. Without a source the card is w by w, and a 0 x 0 picture counts as square.
    for (const auto& c : cases) {
        // Set per case because w comes from the grid's bounds.
        grid->setFrame({0, 0, c.boundsWidth, 844});
        grid->numberOfColumn = c.numberOfColumn;
        grid->labelHeight = c.labelHeight;
        if (c.picture) {
            source->sizes = {*c.picture};
            grid->colDelegate = source;
        } else {
            grid->colDelegate.reset();
        }
        // Asked directly, outside any layout pass.
        Size s = grid->itemSize({0, 0});
        EXPECT_DOUBLE_EQ(s.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(s.height, c.expected.height) << c.name;
        // The 0 x 0 case must not produce an infinite or NaN height.
        EXPECT_TRUE(std::isfinite(s.height)) << c.name;
    }
}

TEST_F(ImageCollectionTest, FirstDrawingWiresTheGridAndCardsKeepTheirPicturesShape)
{
    grid->numberOfColumn = 3; // the layout still gets two columns
    show(6);
    EXPECT_EQ(layout->columnsCount, 2);
    // The first frame makes the grid its own layout delegate and data source.
    EXPECT_EQ(layout->delegate.lock(), grid);
    EXPECT_EQ(grid->dataSource(), grid.get());
    EXPECT_DOUBLE_EQ(layout->width, 179);

    // With numberOfColumn still 3 the heights would use w = 62; at 2 they use w = 131, which
    // matches the 163-wide pictures checked below.
    grid->numberOfColumn = 2;
    grid->reloadData();
    frame();
    auto c0 = card(0);
    ASSERT_TRUE(c0);
    // Row 0 is 100 x 100, so its card is 28 + 163 + 34 = 225 tall.
    EXPECT_EQ(c0->frame(), (Rect{12, 0, 179, 28 + 163 + 34}));
    auto c1 = card(1); // 100 x 150
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->frame().origin, (Point{199, 0}));
    // The picture sits 8 in from the card's sides and top and keeps 100 x 150.
    Rect pic = c1->imgV->frame();
    // 163 = 179 - 2 * 8: the card width less both side insets.
    EXPECT_EQ(pic.origin, (Point{8, 8}));
    EXPECT_DOUBLE_EQ(pic.width(), 163);
    EXPECT_DOUBLE_EQ(pic.height() / pic.width(), 1.5);
    EXPECT_EQ(c1->imgV->contentMode(), ContentMode::AspectFill);
    // The container fills the card and clips, so its radius-8 corners cut the content.
    EXPECT_EQ(c1->container->frame(), c1->bounds());
    EXPECT_TRUE(c1->container->clipsToBounds());
    EXPECT_EQ(c1->container->layer().cornerRadius(), 8);
    EXPECT_EQ(c1->imgV->layer().cornerRadius(), 6);

    // Labels: 11 in from the sides, 15 up from the bottom.
    Rect st = c1->stack->frame();
    EXPECT_DOUBLE_EQ(st.minX(), 11);
    EXPECT_DOUBLE_EQ(st.maxX(), 179 - 11);
    EXPECT_DOUBLE_EQ(st.maxY(), c1->bounds().height() - 15);

    // The delete button: a red circle over the card's top-left corner, hidden, with a
    // white minus bar in the middle and a grown hit area.
    auto& del = *c1->deleteB;
    // Origin -3 puts the 20-point circle partly outside the card's corner; radius 10 is half its
    // side, which makes it round.
    EXPECT_EQ(del.frame(), (Rect{-3, -3, 20, 20}));
    EXPECT_EQ(del.alpha(), 0);
    EXPECT_EQ(del.layer().cornerRadius(), 10);
    EXPECT_EQ(del.backgroundColor(), paletteColor("Sub_Red"));
    // An inset of -10 on each axis grows the touch area 10 points past each edge; the delete test
    // taps inside that margin.
    EXPECT_EQ(del.inset, (Point{-10, -10}));
    ASSERT_EQ(del.subviews().size(), 1u);
    // The 12 x 2 bar at (4, 9) has its centre at (10, 10), the circle's centre.
    EXPECT_EQ(del.subviews()[0]->frame(), (Rect{4, 9, 12, 2}));

    // Room for taller labels: the card reserves what its height allowed for, so the
    // picture keeps its shape and stays clear of the text.
    grid->labelHeight = 52;
    grid->reloadData();
    frame();
    c1 = card(1);
    ASSERT_TRUE(c1);
    // 52 + 244.5 + 34 = 330.5: only the label room grows, and the picture stays 163 x 244.5.
    EXPECT_DOUBLE_EQ(c1->frame().height(), 52 + 163 * 1.5 + 34);
    pic = c1->imgV->frame();
    EXPECT_DOUBLE_EQ(pic.height() / pic.width(), 1.5);
}

TEST_F(ImageCollectionTest, LabelsAreMadeOnceAndStyledOnEveryDisplay)
{
    Font font = Font::named("Gelion-Medium", 12);
    grid->fontCell = font;
    grid->textAlignment = TextAlignment::Center;
    grid->labelLineSpacing = 3;
    grid->numberOfLabelLines = 1;
    // Forty rows give enough content to scroll far and force cell reuse.
    show(40);
    auto c0 = card(0);
    ASSERT_TRUE(c0);
    ASSERT_EQ(c0->labels.size(), 2u);
    // didLoad marks that the card has built its labels; reuse keeps them, as checked below.
    EXPECT_TRUE(c0->didLoad);
    EXPECT_EQ(c0->restorationIdentifier(), "id-0");
    EXPECT_EQ(c0->stack->arrangedSubviews().size(), 2u);
    EXPECT_EQ(c0->stack->spacing(), 3);
    for (size_t i = 0; i < 2; ++i) {
        auto& l = *c0->labels[i];
        EXPECT_EQ(l.text(), "row 0 line " + std::to_string(i));
        EXPECT_EQ(l.font().family, font.family);
        EXPECT_EQ(l.font().size, 12);
        EXPECT_EQ(l.numberOfLines(), 1);
        EXPECT_EQ(l.textAlignment(), TextAlignment::Center);
        EXPECT_EQ(l.lineSpacing(), 3);
    }

    // A reused card keeps its two labels even when the source now offers three lines.
    std::set<const View*> first;
    for (auto& c : visibleCards())
        first.insert(c.get());
    // Raised before scrolling, so reused cards are reconfigured from a source offering three
    // lines.
    source->lines = 3;
    grid->setContentOffset({0, 5000});
    frame();
    size_t reused = 0;
    for (auto& c : visibleCards()) {
        if (!first.count(c.get()))
            continue;
        reused++;
        ASSERT_EQ(c->labels.size(), 2u);
        // The row is read back from the grid, so the text check follows whatever row the reused
        // card now shows.
        int row = grid->indexPath(*c)->item;
        EXPECT_EQ(c->labels[1]->text(), "row " + std::to_string(row) + " line 1");
    }
    // At least one card must be reused, or the loop above checked nothing.
    EXPECT_GT(reused, 0u);

    // A source with fewer lines than a card has labels leaves the rest empty.
    source->lines = 1;
    grid->reloadData();
    frame();
    for (auto& c : visibleCards()) {
        // Cards first built while three lines were offered may hold another count, so only
        // two-label cards are checked.
        if (c->labels.size() != 2)
            continue;
        EXPECT_NE(c->labels[0]->text(), "");
        EXPECT_EQ(c->labels[1]->text(), "");
    }
}

TEST_F(ImageCollectionTest, WithoutAContentSourceCardsAreSquareAndEmpty)
{
    // No colDelegate is set, so heights fall back to the square w = 131 while the layout still
    // makes cards 179 wide.
    grid->setNumberOfItems(3);
    grid->reloadData();
    frame();
    auto c0 = card(0);
    ASSERT_TRUE(c0);
    EXPECT_EQ(c0->frame().size, (Size{179, 131}));
    EXPECT_TRUE(c0->labels.empty());
    EXPECT_TRUE(c0->imgV->image().isEmpty());
}

TEST_F(ImageCollectionTest, TapsSelectAndScrollingIsForwarded)
{
    show(10);
    // Scroll events go to a delegate separate from colDelegate.
    grid->scrollDelegate = source;
    tap(centre(*card(3)));
    EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 3}}));
    int before = source->scrolls;
    // Setting the offset alone, without a frame, already reaches scrollViewDidScroll.
    grid->setContentOffset({0, 100});
    EXPECT_GT(source->scrolls, before);
}

TEST_F(ImageCollectionTest, LongPressEntersDeleteModeAndATapOnTheGridLeavesIt)
{
    show(40);
    ASSERT_GE(visibleCards().size(), 4u);
    // Only card 2 is pressed, yet every visible card must enter the mode.
    longPress(centre(*card(2)));
    EXPECT_TRUE(grid->onDeleteting);
    for (auto& c : visibleCards())
        EXPECT_EQ(c->deleteB->alpha(), 1) << "row " << grid->indexPath(*c)->item;
    // One hider recognizer on the grid catches the tap that ends the mode.
    EXPECT_EQ(hiders(), 1u);
    EXPECT_TRUE(source->selected.empty()) << "the long press is not a tap";

    // Cards that come on screen in delete mode show their button.
    grid->setContentOffset({0, 3000});
    frame();
    auto shown = visibleCards();
    ASSERT_FALSE(shown.empty());
    for (auto& c : shown) {
        EXPECT_GT(grid->indexPath(*c)->item, 5);
        EXPECT_EQ(c->deleteB->alpha(), 1);
    }

    // A tap anywhere on the grid, even on a card, leaves the mode without selecting.
    tap(centre(*shown.front()));
    EXPECT_FALSE(grid->onDeleteting);
    for (auto& c : visibleCards())
        EXPECT_EQ(c->deleteB->alpha(), 0);
    // Leaving the mode removes the hider again.
    EXPECT_EQ(hiders(), 0u);
    EXPECT_TRUE(source->selected.empty());
    // The next tap selects again.
    tap(centre(*shown.front()));
    // With the hider gone, the tap reaches the card and selects it.
    EXPECT_EQ(source->selected.size(), 1u);
    // Cards that come back on screen hide their button.
    grid->setContentOffset({0, 0});
    frame();
    for (auto& c : visibleCards())
        EXPECT_EQ(c->deleteB->alpha(), 0);
}

TEST_F(ImageCollectionTest, LongPressDoesNothingWhereDeletingIsOff)
{
    // configureCell passes false to every card, and setEnableDelete(false) takes away a card's
    // long press, so the mode cannot start.
    source->enableDelete = false;
    show(6);
    longPress(centre(*card(1)));
    EXPECT_FALSE(grid->onDeleteting);
    EXPECT_EQ(hiders(), 0u);

    // Turning it off on a card in delete mode removes its long press and hides its button.
    source->enableDelete = true;
    // The reload reconfigures the cards with deleting on, so the next long press works.
    grid->reloadData();
    frame();
    auto c1 = card(1);
    longPress(centre(*c1));
    ASSERT_TRUE(grid->onDeleteting);
    c1->setEnableDelete(false);
    EXPECT_EQ(c1->deleteB->alpha(), 0);
    for (auto& g : c1->gestureRecognizers())
        EXPECT_EQ(dynamic_cast<LongPressGestureRecognizer*>(g.get()), nullptr);
}

TEST_F(ImageCollectionTest, DeleteAsksFirstAndPostsTheEventInsideTheBatchBeforeTheItemGoes)
{
    show(10);
    auto victim = card(4);
    // Row 5's card is kept to check later that it moves into row 4's place instead of being
    // rebuilt.
    auto next = card(5);
    ASSERT_TRUE(victim && next);
    // Pressing card 0 shows every visible delete button, including card 4's.
    longPress(centre(*card(0)));
    ASSERT_TRUE(grid->onDeleteting);

    struct Seen {
        std::pair<int, std::string> object;
        int gridCount;
        bool cardStillThere;
    };
    std::vector<Seen> seen;
    // The observer records the row and id it receives, the grid's count, and whether row 4 still
    // holds the victim. It then drops the record and lowers the count, which the grid needs before
    // it removes the item.
    auto token = NotificationCenter::defaultCenter().addObserver("imageCollection.delete", [&](const Notification& n) {
        auto object = std::any_cast<std::pair<int, std::string>>(n.object);
        seen.push_back({object, grid->numberOfItems(0), grid->cellForItem({0, object.first}) == victim});
        // What the history screen does: drop the record and lower the count at once.
        source->sizes.erase(source->sizes.begin() + object.first);
        source->ids.erase(source->ids.begin() + object.first);
        grid->setNumberOfItems(grid->numberOfItems() - 1);
    });

    // The delete button of card 4, through its grown area just beside the circle.
    Point button = victim->deleteB->convert(Point{25, 10}, nullptr);
    tap(button);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Delete Art ?");
    EXPECT_EQ(alert()->message(), "Are you sure want to delete this art");
    ASSERT_EQ(alert()->actions().size(), 2u);
    EXPECT_EQ(alert()->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert()->actions()[0]->style(), AlertAction::Style::Cancel);
    EXPECT_EQ(alert()->actions()[1]->title(), "Delete");
    EXPECT_EQ(alert()->actions()[1]->style(), AlertAction::Style::Destructive);
    EXPECT_TRUE(grid->onDeleteting) << "the tap went to the button, not to the hider";

    // Cancel changes nothing.
    alert()->performAction(*alert()->actions()[0]);
    // Runs queued work so the cancel takes effect and the alert goes away before the checks.
    loop().runUntilIdle();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(grid->numberOfItems(0), 10);
    EXPECT_TRUE(grid->onDeleteting);

    tap(button);
    ASSERT_NE(alert(), nullptr);
    // Runs queued work before the Delete action is performed.
    loop().runUntilIdle();
    alert()->performAction(*alert()->actions()[1]);
    loop().runUntilIdle();
    frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].object, (std::pair<int, std::string>{4, "id-4"}));
    // A count of 10 inside the observer shows the post came first; the grid ends at 9 only because
    // the observer lowered it.
    EXPECT_EQ(seen[0].gridCount, 10) << "posted before the grid removed the item";
    EXPECT_TRUE(seen[0].cardStillThere);
    EXPECT_EQ(grid->numberOfItems(0), 9);
    EXPECT_EQ(card(4), next) << "the next card moved up in place: no reload";
    EXPECT_TRUE(grid->onDeleteting) << "deleting does not leave delete mode";
}

TEST_F(ImageCollectionTest, DeleteDoesNothingForACardThatLeftTheGridOrHasNoScreen)
{
    show(4);
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver("imageCollection.delete", [&](const Notification&) { posts++; });
    auto c2 = card(2);
    ASSERT_TRUE(c2);
    // Called directly, without delete mode, to raise the confirmation for row 2.
    c2->deleteAlert();
    loop().runUntilIdle();
    ASSERT_NE(alert(), nullptr);
    // Held so Delete can be performed on this alert after the grid changes.
    auto shown = alert();
    // The card leaves the grid while the alert is up.
    grid->setNumberOfItems(0);
    grid->reloadData();
    frame();
    // The card now has no index path, which is why the later Delete posts nothing.
    ASSERT_FALSE(grid->indexPath(*c2));
    shown->performAction(*shown->actions()[1]);
    loop().runUntilIdle();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(grid->numberOfItems(0), 0);

    // A grid that no screen owns has nobody to ask.
    auto bare = std::make_shared<Window>(Size{390, 844}, 1);
    auto lone = std::make_shared<ImageCollection>(Rect{0, 0, 390, 844});
    bare->addSubview(lone);
    lone->colDelegate = source;
    lone->setNumberOfItems(1);
    lone->reloadData();
    bare->prepareFrame();
    auto only = std::dynamic_pointer_cast<ImageCollectionCell>(lone->cellForItem({0, 0}));
    ASSERT_TRUE(only);
    size_t before = bare->subviews().size();
    only->deleteAlert();
    loop().runUntilIdle();
    // No alert view was added to the window, and nothing was posted.
    EXPECT_EQ(bare->subviews().size(), before);
    EXPECT_EQ(posts, 0);
}

TEST_F(ImageCollectionTest, TopInsetBecomesTheContentInset)
{
    // Set before anything is shown; it turns into the top content inset at once.
    grid->setTopInset(64);
    EXPECT_EQ(grid->contentInset(), (EdgeInsets{64, 0, 0, 0}));
    show(3);
    // The first card is at y 0 of the content, below the inset.
    EXPECT_EQ(card(0)->frame().minY(), 0);
    // The offset can reach -64, so at rest the first card sits 64 points below the grid's top.
    EXPECT_EQ(grid->minimumContentOffset().y, -64);
}

} // namespace
} // namespace qm
