// Drives the gallery's base-view blocks in quillmere-demo: typing into a text view, a
// fling through a long list, and an alert that asks for text.

#include "platform/graphics/Geometry.h"
#include "tests/e2e/DriverProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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

const Json* findNode(const Json& node, const std::string& id)
{
    if (node.value("restorationIdentifier", "") == id)
        return &node;
    for (auto& c : node["children"])
        if (auto* hit = findNode(c, id))
            return hit;
    return nullptr;
}

// The items of the list's cells ("Item N") and how many cells exist, with the rows
// that lie inside the list's frame.
struct ListState {
    int cells = 0;
    int firstVisible = INT_MAX;
};

void collect(const Json& node, const Rect& list, ListState& state)
{
    if (node.value("class", "") == "ListCell") {
        state.cells++;
        auto f = node["frame"];
        Rect r{f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()};
        for (auto& c : node["children"]) {
            std::string text = c.value("text", "");
            if (text.rfind("Item ", 0) == 0 && r.minY() >= list.minY() - r.height() / 2 && r.maxY() <= list.maxY() + 1)
                state.firstVisible = std::min(state.firstVisible, std::stoi(text.substr(5)));
        }
        return;
    }
    for (auto& c : node["children"])
        collect(c, list, state);
}

class ViewsSession : public ::testing::Test {
protected:
    DemoProcess demo;

    Json send(const Json& cmd)
    {
        Json answer = demo.send(cmd);
        EXPECT_TRUE(answer.value("ok", false)) << cmd.dump() << " -> " << answer.dump();
        return answer;
    }
    void tap(Point p) { send({{"cmd", "tap"}, {"x", p.x}, {"y", p.y}}); }
    // Scrolls the gallery page (dragging in its margin) until the block is on screen.
    Rect reveal(const std::string& id)
    {
        for (int i = 0; i < 40; ++i) {
            auto f = frameOf(send({{"cmd", "find"}, {"restorationIdentifier", id}}));
            if (f && f->minY() >= 40 && f->maxY() <= 800)
                return *f;
            double dy = !f || f->maxY() > 800 ? -300 : 300;
            send({{"cmd", "drag"}, {"from", {6, 450}}, {"to", {6, 450 + dy}}, {"seconds", 1.0}, {"steps", 10}});
            send({{"cmd", "advance"}, {"seconds", 2}});
        }
        ADD_FAILURE() << id << " never came on screen";
        return {};
    }
    ListState list(const Rect& frame)
    {
        ListState state;
        collect(send({{"cmd", "tree"}})["root"], frame, state);
        return state;
    }
};

TEST_F(ViewsSession, TypingReachesTheTextViewAndItsLines)
{
    ASSERT_TRUE(demo.started());
    Rect box = reveal("Text view");
    tap({box.midX(), box.midY()});
    send({{"cmd", "type"}, {"text", "hello world"}});
    send({{"cmd", "key"}, {"key", "Return"}});
    send({{"cmd", "type"}, {"text", "second line"}});
    send({{"cmd", "key"}, {"key", "Backspace"}});
    Json tree = send({{"cmd", "tree"}});
    const Json* node = findNode(tree["root"], "Text view");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ((*node)["class"], "TextView");
    EXPECT_EQ((*node)["text"], "hello world\nsecond lin");
    // The field below takes the typing once tapped; the text view keeps its text.
    Rect field = reveal("Text field");
    tap({field.midX(), field.midY()});
    send({{"cmd", "type"}, {"text", "one line"}});
    EXPECT_TRUE(frameOf(send({{"cmd", "find"}, {"text", "one line"}})).has_value());
    EXPECT_TRUE(frameOf(send({{"cmd", "find"}, {"text", "hello world\nsecond lin"}})).has_value());
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

TEST_F(ViewsSession, AFlingThroughTenThousandItemsMovesOnWithFewCells)
{
    ASSERT_TRUE(demo.started());
    Rect frame = reveal("Long list");
    ListState start = list(frame);
    EXPECT_EQ(start.firstVisible, 0);
    ASSERT_GT(start.cells, 0);
    EXPECT_LT(start.cells, 40);

    int previous = start.firstVisible;
    for (int fling = 0; fling < 3; ++fling) {
        SCOPED_TRACE(fling);
        // A quick flick upwards inside the list, then the deceleration runs out.
        send({{"cmd", "drag"},
              {"from", {frame.midX(), frame.maxY() - 20}},
              {"to", {frame.midX(), frame.minY() + 20}},
              {"seconds", 0.1},
              {"steps", 6}});
        send({{"cmd", "advance"}, {"seconds", 6}});
        ListState now = list(frame);
        // Well past what the finger moved (a few rows): the fling carried it on.
        EXPECT_GT(now.firstVisible, previous + 20);
        EXPECT_LT(now.cells, 40);
        previous = now.firstVisible;
    }
    // The page itself did not move under the list.
    auto again = frameOf(send({{"cmd", "find"}, {"restorationIdentifier", "Long list"}}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->minY(), frame.minY());
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

TEST_F(ViewsSession, AnAlertTextFieldTakesTypingAndHandsItOn)
{
    ASSERT_TRUE(demo.started());
    reveal("Alert with a text field");
    auto button = frameOf(send({{"cmd", "find"}, {"restorationIdentifier", "askName"}}));
    ASSERT_TRUE(button);
    tap({button->midX(), button->midY()});
    send({{"cmd", "idle"}});
    EXPECT_TRUE(frameOf(send({{"cmd", "find"}, {"text", "Your name"}})).has_value());
    // The alert's field has the keyboard as soon as it is up.
    send({{"cmd", "type"}, {"text", "Quill"}});
    auto ok = frameOf(send({{"cmd", "find"}, {"text", "OK"}}));
    ASSERT_TRUE(ok);
    tap({ok->midX(), ok->midY()});
    send({{"cmd", "idle"}});
    EXPECT_FALSE(frameOf(send({{"cmd", "find"}, {"text", "Your name"}})).has_value());
    EXPECT_TRUE(frameOf(send({{"cmd", "find"}, {"text", "Hello, Quill"}})).has_value());
    auto posted = send({{"cmd", "notifications"}})["names"];
    EXPECT_NE(std::find(posted.begin(), posted.end(), "keyboard.willHide"), posted.end()) << posted.dump();
    EXPECT_TRUE(send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(demo.wait(), 0);
}

} // namespace
} // namespace qm
