#pragma once
// A headless phone window with one screen, driven by pointer touches on the virtual clock.

#include "platform/views/Button.h"
#include "platform/views/ViewController.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace qm::test {

class SliderFixture : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        screen = std::make_shared<ViewController>();
        host->window().setRootViewController(screen);
        settle();
    }
    void TearDown() override
    {
        screen.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }

    View& root() { return *screen->view(); }
    // Lets `seconds` pass on the clock, then lays out and draws what changed.
    void settle(double seconds = 0)
    {
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    void tap(Point p)
    {
        host->pointerDown(p);
        host->pointerUp(p);
        settle();
    }
    // A finger from `from` to `to` in even steps, lifted at the end unless `lift` is false.
    void drag(Point from, Point to, int steps = 8, bool lift = true)
    {
        host->pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            loop().advance(0.01);
            host->pointerMove(from + (to - from) * (double(i) / steps));
        }
        if (lift)
            host->pointerUp(to);
        settle();
    }
    // A button in the root view that counts its presses.
    std::shared_ptr<Button> addButton(const Rect& frame, int& presses)
    {
        auto button = std::make_shared<Button>(frame);
        button->setTitle("button");
        button->addAction(ControlEvent::TouchUpInside, [&presses](Control&, ControlEvent) { ++presses; });
        root().addSubview(button);
        return button;
    }

    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<ViewController> screen;
};

} // namespace qm::test
