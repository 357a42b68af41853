#pragma once
// The base of the pages that slide up from the bottom over a dimmed backdrop: the entry
// slide, the slide out, and the two ways to send a page away (a tap outside its box, a
// swipe down). Pages are presented without animation; they animate themselves.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/ViewController.h"

#include <memory>

namespace qm {

class GestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;

class DiscoverPopPage : public ViewController {
public:
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kHiddenAlign = -1000; // before the entry slide
    static constexpr double kClosedAlign = -650;  // where closing slides the box to
    static constexpr double kDismissBelow = -250; // a swipe projected past this closes
    static constexpr double kProjection = 0.03;   // seconds of release velocity projected

    DiscoverPopPage();
    ~DiscoverPopPage() override;

    // The box's bottom offset (owned by the layout); none before the view loads.
    LayoutValue* alignBottom() const;
    // The entry slide has run.
    bool didLoad() const { return didLoad_; }
    // alignBottom when the current swipe began.
    double beginAlign = 0;
    // The backdrop's colour while the page shows.
    Color backColor;
    // The first direct subview of the page's view that is a gradient box; none without one.
    BoxGradient* box() const;
    bool isClosing() const { return closing_; }

    // "Done"; by default the dismissal below.
    virtual void done();
    // What a tap outside the box and a swipe down run; by default closePage.
    virtual void dismissal();
    // The recognisers on the page's view announce what they saw.
    void tapOut(GestureRecognizer& recognizer);
    void panOut(GestureRecognizer& recognizer);
    // Handlers of those announcements.
    void tap(GestureRecognizer* recognizer);
    void pan(GestureRecognizer* recognizer);
    // Slides the box down and away, then dismisses the page without animation.
    void closePage();
    // Escape sends the page away as a tap outside its box does.
    bool performKeyCommand(const KeyChord& chord) override;

protected:
    // The page's own root view; made once, when the view loads.
    virtual std::shared_ptr<DiscoverPopPageLayout> makeLayout() = 0;
    DiscoverPopPageLayout* pageLayout() const { return layout_.lock().get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<DiscoverPopPageLayout> layout_;
    bool didLoad_ = false;
    bool closing_ = false;
    NotificationCenter::Token tapToken_;
    NotificationCenter::Token panToken_;
};

} // namespace qm
