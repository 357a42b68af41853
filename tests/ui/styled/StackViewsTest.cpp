/*
 * Tests two StackView subclasses on the styled fixture. UIStackViewHighlight swaps each item's
 * gesture recognisers for a tap, colours and scales the chosen item, and recolours the labels and
 * icon stacks inside each item. It posts a notification named by a fixed prefix plus its
 * restoration identifier, with the chosen index as an int payload; the first post waits for the
 * first frame. UIStackViewSegmentPage shifts its pages through a leading constraint of index times
 * page width, clamped to the valid pages. Observers added with listen() append every post, in
 * order, to posts.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/Gestures.h"
#include "platform/views/Label.h"
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/UIStackViewHighlight.h"
#include "ui/styled/UIStackViewSegmentPage.h"

#include <any>

namespace qm {
namespace {

const Color kRed = Color::rgb(1, 0, 0), kGreen = Color::rgb(0, 1, 0), kBlue = Color::rgb(0, 0, 1),
            kGray = Color::rgb(0.5, 0.5, 0.5);

class StackViewsTest : public test::StyledTest {
protected:
    // Every post under the prefix, with its position.
    std::vector<std::pair<std::string, int>> posts;
    std::vector<NotificationCenter::Token> tokens;

    void listen(const std::string& name)
    {
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
            // std::any_cast<int> throws if a post carries any other payload type, so a non-int
            // payload ends the test with an exception.
            posts.emplace_back(n.name, std::any_cast<int>(n.object));
        }));
    }

    // Four 60 x 40 items in a 240 x 40 row at (20, 100): a label, an icon stack of a
    // picture and a label, a plain view, and a label.
    std::shared_ptr<UIStackViewHighlight> tabs(const std::string& id)
    {
        // FillEqually splits the 240 points into four 60-point items, which span window x 20–80,
        // 80–140, 140–200 and 200–260.
        auto stack = std::make_shared<UIStackViewHighlight>(Rect{20, 100, 240, 40});
        stack->setRestorationIdentifier(id);
        stack->setDistribution(StackView::Distribution::FillEqually);
        stack->buttonClickColor = kRed;
        stack->buttonUnClickColor = kGray;
        stack->iconClickColor = kGreen;
        stack->iconUnClickColor = kBlue;
        // 110 means the chosen item is scaled by 1.1 in both directions, as the transform check
        // below confirms.
        stack->scaleX100 = 110;
        for (int i = 0; i < 4; ++i) {
            auto item = std::make_shared<View>(Rect{0, 0, 60, 40});
            if (i == 1) {
                auto inner = std::make_shared<StackView>(Rect{0, 0, 60, 40});
                inner->addArrangedSubview(std::make_shared<View>(Rect{0, 0, 20, 40}));
                inner->addArrangedSubview(std::make_shared<Label>(Rect{0, 0, 40, 40}));
                item->addSubview(inner);
            } else if (i != 2) {
                item->addSubview(std::make_shared<Label>(Rect{0, 0, 60, 40}));
            }
            // A recogniser the stack must replace.
            item->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>());
            stack->addArrangedSubview(item);
        }
        return stack;
    }
};

TEST_F(StackViewsTest, HighlightAnnouncesTheFirstItemThenEachTappedOne)
{
    listen("stackview.hightlight.editTool");
    // The prefix-only observer never fires here because names match exactly: the three posts
    // counted at the end (indices 0, 2 and 0) all arrive under the full name.
    listen("stackview.hightlight.");
    auto stack = tabs("editTool");
    window().addSubview(stack);
    EXPECT_TRUE(posts.empty()) << "nothing before the first drawing";
    // frame() runs layout and the first drawing, which triggers the announcement of index 0.
    frame();
    EXPECT_EQ(posts, (std::vector<std::pair<std::string, int>>{{"stackview.hightlight.editTool", 0}}));
    EXPECT_EQ(stack->index(), 0);
    for (const auto& item : stack->arrangedSubviews()) {
        ASSERT_EQ(item->gestureRecognizers().size(), 1u);
        EXPECT_TRUE(dynamic_cast<TapGestureRecognizer*>(item->gestureRecognizers()[0].get()));
    }

    // A real tap on the third item (x 140..200), once the first switch has settled:
    // items ignore touches while their switch animates.
    loop().advance(1);
    // (170, 120) lies in the third item (x 140..200, y 100..140), so the index becomes 2.
    tap({170, 120});
    EXPECT_EQ(posts.back(), (std::pair<std::string, int>{"stackview.hightlight.editTool", 2}));
    EXPECT_EQ(stack->index(), 2);
    loop().advance(1); // the spring and the text fades end
    const auto& items = stack->arrangedSubviews();
    for (size_t i = 0; i < items.size(); ++i) {
        bool chosen = i == 2;
        EXPECT_EQ(items[i]->backgroundColor(), chosen ? kRed : kGray) << i;
        EXPECT_EQ(items[i]->transform(), chosen ? AffineTransform::scale(1.1, 1.1) : AffineTransform()) << i;
    }
    // Icon colours: a first label directly, or every arranged view of a first stack.
    auto& firstLabel = static_cast<Label&>(*items[0]->subviews()[0]);
    // Unchosen items take iconUnClickColor (blue) for both text and tint; item 0 turns green once
    // it is chosen below.
    EXPECT_EQ(firstLabel.textColor(), kBlue);
    EXPECT_EQ(firstLabel.tintColor(), kBlue);
    auto& inner = static_cast<StackView&>(*items[1]->subviews()[0]);
    EXPECT_EQ(inner.arrangedSubviews()[0]->tintColor(), kBlue);
    EXPECT_EQ(static_cast<Label&>(*inner.arrangedSubviews()[1]).textColor(), kBlue);

    // (50, 120) falls in the first item (x 20..80). The prior advance(1) has already let item 2's
    // switch settle.
    tap({50, 120});
    loop().advance(1);
    EXPECT_EQ(posts.back(), (std::pair<std::string, int>{"stackview.hightlight.editTool", 0}));
    EXPECT_EQ(firstLabel.textColor(), kGreen);
    EXPECT_EQ(items[0]->backgroundColor(), kRed);
    EXPECT_EQ(items[2]->backgroundColor(), kGray);
    EXPECT_EQ(posts.size(), 3u) << "only the stack's own name was posted";
}

TEST_F(StackViewsTest, HighlightWithoutIdentifierPostsTheBarePrefix)
{
    listen("stackview.hightlight.");
    auto stack = tabs("");
    window().addSubview(stack);
    frame();
    loop().advance(1);
    // With an empty identifier the name is the bare prefix. (230, 120) is in the fourth item (x
    // 200..260), so the posts are 0, then 3.
    tap({230, 120});
    EXPECT_EQ(posts, (std::vector<std::pair<std::string, int>>{{"stackview.hightlight.", 0}, {"stackview.hightlight.", 3}}));
}

TEST_F(StackViewsTest, SwitchTypeWithoutAViewChangesNothing)
{
    listen("stackview.hightlight.tabs");
    auto stack = tabs("tabs");
    window().addSubview(stack);
    frame();
    loop().advance(1);
    posts.clear();
    // This recogniser belongs to no view, so switchType finds no item: nothing is posted and item
    // 0 keeps its chosen colour.
    TapGestureRecognizer loose;
    stack->switchType(loose);
    loop().advance(1);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(stack->arrangedSubviews()[0]->backgroundColor(), kRed);
}

TEST_F(StackViewsTest, SegmentPageSlidesByWholePagesWithinRange)
{
    auto pages = std::make_shared<UIStackViewSegmentPage>(Rect{0, 0, 300, 200});
    pages->setDistribution(StackView::Distribution::FillEqually);
    for (int i = 0; i < 2; ++i)
        pages->addArrangedSubview(std::make_shared<View>(Rect{0, 0, 150, 200}));
    window().addSubview(pages);
    pages->setIndex(1);
    // Before the first frame, setIndex only stores the index, because the weak leading constraint
    // does not exist until layout creates it.
    EXPECT_TRUE(pages->leading.expired()) << "no constraint before the first drawing";
    frame();
    ASSERT_FALSE(pages->leading.expired());

    struct Case {
        int index;
        double leading, firstPageX;
    };
    // Each page is 150 wide. Index 1 gives leading 150, which puts the first page at −150. Index 5
    // clamps to the last page (150), and −1 clamps to 0, while index() still reports the raw
    // value.
    for (Case c : {Case{1, 150, -150}, Case{5, 150, -150}, Case{-1, 0, 0}, Case{0, 0, 0}}) {
        pages->setIndex(c.index);
        EXPECT_EQ(pages->index(), c.index);
        EXPECT_EQ(pages->leading.lock()->target(), c.leading) << c.index;
        frame();
        EXPECT_EQ(pages->arrangedSubviews()[0]->frame().x(), c.firstPageX) << c.index;
        EXPECT_EQ(pages->arrangedSubviews()[1]->frame().x(), c.firstPageX + 150) << c.index;
    }

    // Inside an animation the pages glide there.
    View::animate(0.5, 0, 1.0, 0, {}, [&] { pages->setIndex(1); });
    loop().advance(0.25);
    frame();
    // The first page starts from 0 after the previous case; a quarter second in, it lies strictly
    // between 0 and −150, and a second later it has reached −150.
    double midway = pages->arrangedSubviews()[0]->frame().x();
    EXPECT_LT(midway, 0);
    EXPECT_GT(midway, -150);
    loop().advance(1);
    frame();
    EXPECT_EQ(pages->arrangedSubviews()[0]->frame().x(), -150);
}

} // namespace
} // namespace qm
