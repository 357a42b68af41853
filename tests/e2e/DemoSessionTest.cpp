// Drives quillmere-demo through the automation driver: tap, drag, tree, screenshot.

#include "platform/graphics/Geometry.h"
#include "tests/support/TestSupport.h"

#include <nlohmann/json.hpp>
#include <cairo.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qm {
namespace {

using Json = nlohmann::json;

class DemoProcess {
public:
    DemoProcess()
    {
        const char* dir = std::getenv("QUILLMERE_BINARY_DIR");
        std::string binary = std::string(dir ? dir : ".") + "/demo/quillmere-demo";
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(binary.c_str(), binary.c_str(), "--automation", "--headless", "--virtual-clock", "--scene", nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~DemoProcess()
    {
        if (to_)
            fclose(to_);
        if (from_)
            fclose(from_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && to_ && from_; }

    Json send(const Json& cmd)
    {
        std::string line = cmd.dump() + "\n";
        fputs(line.c_str(), to_);
        fflush(to_);
        std::string answer;
        int c;
        while ((c = fgetc(from_)) != EOF && c != '\n')
            answer.push_back(char(c));
        return Json::parse(answer, nullptr, false);
    }
    int wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
    bool exited_ = false;
};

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
    DemoProcess demo;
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
