#pragma once
// A headless window on the virtual clock for the styled views, with pixel probes.

#include "platform/window/HeadlessWindowHost.h"
#include "tests/platform/views/Probe.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace qm::test {

class StyledTest : public VirtualClockTest {
protected:
    std::unique_ptr<HeadlessWindowHost> host;

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{320, 480}, 1);
        host->window().setBackgroundColor(Color::black());
    }
    void TearDown() override
    {
        host.reset();
        VirtualClockTest::TearDown();
    }
    Window& window() { return host->window(); }
    // Layout and first drawings, as a frame does.
    void frame() { window().prepareFrame(); }
    Picture shot() { return renderWindow(window()); }
    void tap(Point at)
    {
        host->pointerDown(at);
        host->pointerUp(at);
        loop().drain();
    }
};

inline bool near(Rgba8 a, Rgba8 b, int tolerance = 3) { return channelDistance(a, b) <= tolerance; }

} // namespace qm::test
