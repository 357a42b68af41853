// Drives quillmere-demo's component gallery: one tree lists every component, and each
// overlay opens from its block and, where it should, closes on the first outside touch.

#include "platform/graphics/Geometry.h"
#include "tests/e2e/DriverProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace qm {
namespace {

std::optional<Rect> frameOf(const Json& answer)
{
    if (!answer.contains("frames") || answer["frames"].empty())
        return std::nullopt;
    auto f = answer["frames"][0];
    return Rect{f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
}

void classesIn(const Json& node, std::set<std::string>& out)
{
    out.insert(node.value("class", ""));
    for (auto& c : node["children"])
        classesIn(c, out);
}

class GallerySession : public ::testing::Test {
protected:
    DemoProcess demo;

    Json send(const Json& cmd)
    {
        Json answer = demo.send(cmd);
        EXPECT_TRUE(answer.value("ok", false)) << cmd.dump() << " -> " << answer.dump();
        return answer;
    }
    std::set<std::string> classes()
    {
        std::set<std::string> out;
        classesIn(send({{"cmd", "tree"}})["root"], out);
        return out;
    }
    // Scrolls the page (dragging in its left margin) until the block is on screen. Tag rows
    // reach into the margin and take drags there, so the drag's height varies.
    // Scrolls until the block lies between `top` and the window's lower part; tall blocks
    // need a higher top to fit.
    std::optional<Rect> reveal(const std::string& id, double top = 300)
    {
        const double heights[] = {450, 330, 570, 390, 510};
        for (int i = 0; i < 60; ++i) {
            auto f = frameOf(send({{"cmd", "find"}, {"restorationIdentifier", id}}));
            if (f && f->minY() >= top && f->maxY() <= 800)
                return f;
            double dy = !f || f->maxY() > 800 ? -250 : 250;
            double y = heights[i % 5];
            send({{"cmd", "drag"}, {"from", {6, y}}, {"to", {6, y + dy}}, {"seconds", 1.0}, {"steps", 10}});
            send({{"cmd", "advance"}, {"seconds", 3}});
        }
        return std::nullopt;
    }
};

TEST_F(GallerySession, OneTreeListsEveryComponentShownInline)
{
    ASSERT_TRUE(demo.started());
    std::set<std::string> shown = classes();
    for (const char* type :
         {// touch routing
          "UIViewBiggerPoint", "UIVisualBiggerPoint", "UIViewPointOut", "UIScrollViewPointOut", "UIViewPointSubview",
          "UIStackViewForwardPointSubview", "UIVisualPointSubview", "PassThroughView", "UIScrollViewForward",
          "UIScrollViewMultitouch", "UIViewPointDetect",
          // grid and tags
          "ImageCollection", "ImageCollectionCell", "TextCollection", "TextCollectionCell", "UICollectionViewSpecial",
          // sliders and switch
          "SliderGradient", "SliderStyleView", "SwitchGradient",
          // styled views
          "TextGradient", "TextViewGradient", "BoxGradient", "GradientView", "IconGradient", "CustomView",
          "CustomButton", "UIImageViewBlur", "UIVisualOpacity", "UIStackViewHighlight", "UIStackViewSegmentPage",
          // menus shown inline, animations and the loader
          "AlertNotificationView", "HijackAnimation", "HijackLabel", "DotsTheAnimation", "Loader"})
        EXPECT_TRUE(shown.count(type)) << type << " is not on the gallery page";
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

TEST_F(GallerySession, EachOverlayOpensFromItsBlock)
{
    ASSERT_TRUE(demo.started());
    const struct {
        const char* block;
        const char* trigger; // text of the control that opens it; none: the block itself
        const char* overlay;
        bool closesOnOutsideTouch;
    } cases[] = {
        {"SliderView", "Brush size", "SliderView", true},
        {"DiscoverSlider", nullptr, "DiscoverSlider", true},
        {"AlertView", "Copy prompt", "AlertView", false},
        {"MenuDropDown", "Sort history", "MenuDropDown", true},
        {"MenuDropDown_2", "More", "MenuDropDown_2", true},
        {"AlertOptionsView", "Delete…", "AlertOptionsView", true},
        {"DiscoverDrop", "Sampler", "DiscoverDrop", true},
        {"EditDrop", "Enhance", "EditDrop", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay);
        auto block = reveal(c.block);
        ASSERT_TRUE(block.has_value()) << c.block << " never came on screen";
        EXPECT_FALSE(classes().count(c.overlay)) << "open before its trigger was tapped";
        Rect target = *block;
        if (c.trigger) {
            auto f = frameOf(send({{"cmd", "find"}, {"text", c.trigger}}));
            ASSERT_TRUE(f.has_value()) << c.trigger;
            target = *f;
        }
        send({{"cmd", "tap"}, {"x", target.midX()}, {"y", target.midY()}});
        send({{"cmd", "advance"}, {"seconds", 0.5}});
        EXPECT_TRUE(classes().count(c.overlay)) << "did not open";
        // Outside every overlay: the page's top margin.
        send({{"cmd", "tap"}, {"x", 6}, {"y", 20}});
        if (!c.closesOnOutsideTouch) {
            send({{"cmd", "advance"}, {"seconds", 0.3}});
            EXPECT_TRUE(classes().count(c.overlay)) << "an outside touch closed what only its own controls close";
        }
        send({{"cmd", "advance"}, {"seconds", 3}});
        if (c.closesOnOutsideTouch) {
            EXPECT_FALSE(classes().count(c.overlay)) << "still open after an outside touch";
        }
        // Whatever stayed open is closed by its own controls; start the next case clean.
        if (classes().count(c.overlay))
            send({{"cmd", "advance"}, {"seconds", 3}});
    }
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

TEST_F(GallerySession, TheMasonryBlockStartsItsFirstRowBelowItsTopInset)
{
    ASSERT_TRUE(demo.started());
    const std::string id = "Masonry grid · long press a card to delete";
    auto block = reveal(id, 120);
    ASSERT_TRUE(block.has_value());
    auto cells = send({{"cmd", "find"}, {"class", "ImageCollectionCell"}});
    ASSERT_TRUE(cells.contains("frames") && !cells["frames"].empty());
    double firstTop = 1e9;
    for (const auto& f : cells["frames"])
        firstTop = std::min(firstTop, f[1].get<double>());
    // The cards' corners and top delete badges show inside the block.
    EXPECT_GE(firstTop, block->minY() + 12 - 0.5);
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

} // namespace
} // namespace qm
