#pragma once
// A window with a host view, a safe area like a phone's, and real taps through the touch
// dispatcher, for the overlay tests.

#include "platform/graphics/Palette.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <vector>

namespace qm::test {

class MenuFixture : public VirtualClockTest {
protected:
    static constexpr double kSafeTop = 47;
    std::shared_ptr<Window> window;
    std::shared_ptr<View> host;
    std::vector<int> results; // what completions received, in order

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window = std::make_shared<Window>(Size{390, 844}, 1);
        window->setSafeAreaInsets({kSafeTop, 0, 34, 0});
        host = std::make_shared<View>(Rect{0, 0, 390, 844});
        window->addSubview(host);
    }

    // A button in the host that counts its presses.
    std::shared_ptr<Button> addButton(const Rect& frame, int* presses)
    {
        auto b = std::make_shared<Button>(frame);
        b->setTitle("Source");
        b->addAction(ControlEvent::TouchDown, [presses](Control&, ControlEvent) { ++*presses; });
        host->addSubview(b);
        return b;
    }

    std::function<void(int)> record()
    {
        return [this](int i) { results.push_back(i); };
    }

    // One finger down and up at a window point.
    void tap(Point p)
    {
        window->touchDispatcher().began({{7, p}});
        window->touchDispatcher().ended({{7, p}});
    }
    void tapCenter(const View& v) { tap(v.convert(v.bounds().center(), nullptr)); }

    // Lets the opening spring finish and the window lay out.
    void settle(double seconds = 0.3)
    {
        loop().advance(seconds);
        window->prepareFrame();
    }

    static bool isIn(const View& child, const View& parent)
    {
        for (auto& c : parent.subviews())
            if (c.get() == &child)
                return true;
        return false;
    }
};

} // namespace qm::test
