// Drives quillmere-demo through the automation driver: tap, drag, tree, screenshot.

#include "platform/graphics/Geometry.h"
#include "tests/support/TestSupport.h"

#include "tests/e2e/DriverProcess.h"

#include <cairo.h>

namespace qm {
namespace {

Rect frameOf(const Json& frames)
{
    auto f = frames.at(0);
    return {f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
}

const Json* findNode(const Json& node, const std::string& id)
{
    if (node.value("restorationIdentifier", "") == id)
        return &node;
    for (auto& c : node["children"])
        if (auto* hit = findNode(c, id))
            return hit;
    return nullptr;
}

TEST(DemoSession, TapDragTreeAndScreenshot)
{
    test::TempDir tmp;
    DemoProcess demo({"--scene"});
    ASSERT_TRUE(demo.started());

    // The tree reports classes, frames in window points, and texts.
    Json tree = demo.send({{"cmd", "tree"}});
    ASSERT_TRUE(tree.value("ok", false)) << tree.dump();
    EXPECT_EQ(tree["root"]["class"], "Window");
    EXPECT_EQ(tree["root"]["frame"], Json::array({0.0, 0.0, 390.0, 844.0}));
    const Json* card = findNode(tree["root"], "card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ((*card)["class"], "DemoCard");
    Json spring = demo.send({{"cmd", "find"}, {"text", "Spring"}});
    ASSERT_EQ(spring["frames"].size(), 1u);

    // Dragging the card moves it by the drag's distance.
    Rect before = frameOf(demo.send({{"cmd", "find"}, {"restorationIdentifier", "card"}})["frames"]);
    Point grab{before.midX(), before.midY()};
    Json drag = demo.send({{"cmd", "drag"}, {"from", {grab.x, grab.y}}, {"to", {grab.x + 80, grab.y + 120}}, {"seconds", 0.4}, {"steps", 8}});
    EXPECT_TRUE(drag.value("ok", false)) << drag.dump();
    demo.send({{"cmd", "idle"}});
    Rect after = frameOf(demo.send({{"cmd", "find"}, {"restorationIdentifier", "card"}})["frames"]);
    EXPECT_NEAR(after.x() - before.x(), 80, 1e-6);
    EXPECT_NEAR(after.y() - before.y(), 120, 1e-6);

    // Tapping the button springs the ball across; its model value moves at once, and
    // the spring has settled after its duration.
    Rect ball = frameOf(demo.send({{"cmd", "find"}, {"restorationIdentifier", "ball"}})["frames"]);
    Rect button = frameOf(spring["frames"]);
    EXPECT_TRUE(demo.send({{"cmd", "tap"}, {"x", button.midX()}, {"y", button.midY()}}).value("ok", false));
    EXPECT_TRUE(demo.send({{"cmd", "advance"}, {"seconds", 1.0}}).value("ok", false));
    Rect moved = frameOf(demo.send({{"cmd", "find"}, {"restorationIdentifier", "ball"}})["frames"]);
    EXPECT_GT(moved.x(), ball.x() + 200);

    // A screenshot is a PNG at the window's scale showing the ball where it now is.
    std::string path = (tmp.path() / "shot.png").string();
    EXPECT_TRUE(demo.send({{"cmd", "screenshot"}, {"path", path}}).value("ok", false));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 780);
    EXPECT_EQ(cairo_image_surface_get_height(png), 1688);
    cairo_surface_flush(png);
    auto* px = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    int x = int(moved.midX() * 2), y = int(moved.midY() * 2);
    uint32_t v = *reinterpret_cast<uint32_t*>(px + y * stride + x * 4);
    EXPECT_GT((v >> 16) & 0xff, 200u); // the yellow ball: strong red
    EXPECT_GT((v >> 8) & 0xff, 150u);  // and green
    cairo_surface_destroy(png);

    // Errors come back as answers, and the session goes on.
    Json bad = demo.send({{"cmd", "tap"}});
    EXPECT_FALSE(bad.value("ok", true));
    EXPECT_TRUE(bad.contains("error"));
    EXPECT_EQ(demo.send({{"cmd", "setPasteboard"}, {"text", "hello"}})["ok"], true);
    EXPECT_EQ(demo.send({{"cmd", "pasteboard"}})["text"], "hello");

    EXPECT_TRUE(demo.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

} // namespace
} // namespace qm
