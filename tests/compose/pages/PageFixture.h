#pragma once
// A page presented over a plain screen in a headless phone window, driven by pointer
// touches on the virtual clock, with the composition state built from a small catalogue.

#include "app/Notifications.h"
#include "compose/pages/DiscoverPopPage.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "service/DiscoverValue.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// Everything a notification name carried while the recorder lived; `Seen` is made from
// the object at delivery (so later changes to it do not show).
template <class Object, class Seen = Object>
class Recorder {
public:
    Recorder(const notes::Name<Object>& name, std::function<Seen(const Object&)> copy)
        : token_(notes::observe<Object>(name, [this, copy = std::move(copy)](const Object& o) { seen.push_back(copy(o)); }))
    {
    }
    std::vector<Seen> seen;

private:
    NotificationCenter::Token token_;
};

class Counter {
public:
    explicit Counter(const notes::Name<void>& name) : token_(notes::observe(name, [this] { ++count; })) {}
    int count = 0;

private:
    NotificationCenter::Token token_;
};

class PageFixture : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(windowSize(), 1);
        presenter = std::make_shared<ViewController>();
        host->window().setRootViewController(presenter);
        installTextInputRouting(*host);
        settle();
    }
    void TearDown() override
    {
        presenter.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }
    virtual Size windowSize() const { return {390, 844}; }

    // Presents `page` the way the screens do (no platform animation) and lets its entry
    // slide finish.
    void open(const std::shared_ptr<DiscoverPopPage>& page, ViewController* over = nullptr)
    {
        (over ? *over : *presenter).present(page, false);
        settle(DiscoverPopPage::kSlideDuration);
    }
    static bool isShown(ViewController& page)
    {
        return page.isViewLoaded() && page.view()->window() != nullptr && !page.isBeingDismissed();
    }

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
    // A finger from `from` to `to` in `steps` even moves spread over `seconds`, then lifted.
    void drag(Point from, Point to, double seconds, int steps)
    {
        host->pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            loop().advance(seconds / steps);
            host->pointerMove(from + (to - from) * (double(i) / steps));
        }
        host->pointerUp(to);
        settle();
    }
    // The middle of `view` in window points.
    static Point middle(const View& view) { return view.convert(view.bounds().center(), nullptr); }
    static Rect inWindow(const View& view) { return view.convert(view.bounds(), nullptr); }
    void tapView(const View& view) { tap(middle(view)); }
    void type(const std::string& text)
    {
        ASSERT_TRUE(host->onTextInput) << "no text routing";
        host->onTextInput(text);
        settle();
    }

    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<ViewController> presenter;
};

// The composition state over a catalogue given as JSON, with style pictures (if any) from
// `artwork` (which must outlive it).
std::shared_ptr<DiscoverValue> makeDiscover(const std::string& catalogueJson, Artwork& artwork);

} // namespace qm::test
