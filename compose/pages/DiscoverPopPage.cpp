/*
 * Runs the pages that slide up from the bottom. The root view is the page's layout, made by
 * makeLayout when the view loads. On the first appearance the sheet is parked at kHiddenAlign
 * without animation, then slid to 0 while the backdrop takes backColor. Taps and pans on the
 * layout are not acted on directly: the recognisers post notifications, and each observing page
 * acts only when the recogniser belongs to its own view. closePage slides the sheet to
 * kClosedAlign and clears the backdrop, then dismisses without animation; closing_ turns later
 * gestures and closes away.
 */
#include "compose/pages/DiscoverPopPage.h"

#include "app/Notifications.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "platform/views/KeyChord.h"
#include "ui/styled/TapHighlight.h"

namespace qm {

namespace {

// Every move of the sheet uses this: kSlideDuration with no delay. Touches are blocked during the
// move unless the caller allows them, as the return after a swipe does.
void slide(const std::function<void()>& changes, std::function<void(bool)> completion = {},
           bool allowUserInteraction = false)
{
    AnimationOptions options;
    options.allowUserInteraction = allowUserInteraction;
    View::animate(DiscoverPopPage::kSlideDuration, 0, 1.0, 0, options, changes, std::move(completion));
}

} // namespace

DiscoverPopPage::DiscoverPopPage() : backColor(paletteColor("Overlay"))
{
    // What lies below stays on screen behind the dimmed backdrop.
    setModalPresentationStyle(PresentationStyle::OverCurrentContext);
}

DiscoverPopPage::~DiscoverPopPage() = default;

LayoutValue* DiscoverPopPage::alignBottom() const
{
    auto layout = layout_.lock();
    return layout ? &layout->alignBottom : nullptr;
}

// The const_cast lets a const query reach view(). Before the view loads there is no box to find.
BoxGradient* DiscoverPopPage::box() const
{
    if (!isViewLoaded())
        return nullptr;
    for (const auto& child : const_cast<DiscoverPopPage*>(this)->view()->subviews())
        if (auto* gradient = dynamic_cast<BoxGradient*>(child.get()))
            return gradient;
    return nullptr;
}

// Only a weak reference is kept here; the view hierarchy, through setView, holds the layout.
void DiscoverPopPage::loadView()
{
    auto layout = makeLayout();
    layout_ = layout;
    setView(layout);
}

void DiscoverPopPage::viewDidLoad()
{
    auto* layout = pageLayout();
    if (!layout)
        return;
    // The button and the recognisers hold these closures, so they capture the page weakly and do
    // not keep it alive.
    std::weak_ptr<DiscoverPopPage> weak = std::static_pointer_cast<DiscoverPopPage>(shared_from_this());
    layout->doneButton->addAction(ControlEvent::TouchUpInside, [weak](Control& sender, ControlEvent) {
        tapHighlight(sender);
        if (auto page = weak.lock())
            page->done();
    });
    auto tapRecognizer = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto page = weak.lock())
            page->tapOut(g);
    });
    // Taps inside the box still reach its controls.
    tapRecognizer->cancelsTouchesInView = false;
    layout->addGestureRecognizer(tapRecognizer);
    layout->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto page = weak.lock())
            page->panOut(g);
    }));
}

void DiscoverPopPage::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Only before the first entry slide; later appearances, such as after a page presented over
    // this one goes away, leave the sheet where it is.
    if (didLoad_)
        return;
    if (auto* layout = pageLayout()) {
        // Parks the sheet at the hidden offset outside any running animation, and layoutIfNeeded
        // applies it before the first frame shows.
        View::performWithoutAnimation([&] { layout->alignBottom = kHiddenAlign; });
        layout->layoutIfNeeded();
    }
}

void DiscoverPopPage::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (didLoad_)
        return;
    // Set before the slide so that a later viewDidAppear neither slides again nor registers the
    // observers twice.
    didLoad_ = true;
    auto* layout = pageLayout();
    if (!layout)
        return;
    slide([&] {
        layout->alignBottom = 0;
        layout->setBackgroundColor(backColor);
    });
    std::weak_ptr<DiscoverPopPage> weak = std::static_pointer_cast<DiscoverPopPage>(shared_from_this());
    tapToken_ = notes::observe<GestureRecognizer*>(notes::discoverPopTap, [weak](GestureRecognizer* const& g) {
        if (auto page = weak.lock())
            page->tap(g);
    });
    panToken_ = notes::observe<GestureRecognizer*>(notes::discoverPopPan, [weak](GestureRecognizer* const& g) {
        if (auto page = weak.lock())
            page->pan(g);
    });
}

void DiscoverPopPage::done() { dismissal(); }

void DiscoverPopPage::dismissal() { closePage(); }

// Every page observing this notification receives it, including pages stacked below; tap and pan
// do the filtering.
void DiscoverPopPage::tapOut(GestureRecognizer& recognizer) { notes::post(notes::discoverPopTap, &recognizer); }

void DiscoverPopPage::panOut(GestureRecognizer& recognizer) { notes::post(notes::discoverPopPan, &recognizer); }

void DiscoverPopPage::tap(GestureRecognizer* recognizer)
{
    // Only this page's own recogniser counts: with a page stacked over another, a tap
    // meant for the top one must not also close the one below.
    auto* tapRecognizer = dynamic_cast<TapGestureRecognizer*>(recognizer);
    if (!tapRecognizer || !isViewLoaded() || tapRecognizer->view() != view().get() || closing_)
        return;
    BoxGradient* sheet = box();
    if (!sheet)
        return;
    // Tested in the sheet's own coordinates. The sheet's bounds include the strip below the
    // window's edge, so a tap there counts as inside.
    if (!sheet->bounds().contains(tapRecognizer->location(sheet)))
        dismissal();
}

void DiscoverPopPage::pan(GestureRecognizer* recognizer)
{
    auto* panRecognizer = dynamic_cast<PanGestureRecognizer*>(recognizer);
    auto* layout = pageLayout();
    // Only a pan on this page's own layout moves this page's sheet.
    if (!panRecognizer || !layout || panRecognizer->view() != layout || closing_)
        return;
    using State = GestureRecognizer::State;
    switch (panRecognizer->state()) {
    case State::Began:
        beginAlign = layout->alignBottom.value();
        break;
    case State::Changed:
        // A downward drag has positive y, so it lowers the offset: starting at 0, a drag of 100
        // down gives −100.
        layout->alignBottom = beginAlign - panRecognizer->translation(layout).y;
        break;
    case State::Ended:
    case State::Cancelled: {
        // Projects where the sheet would coast to. At −100 with a downward velocity of 6000, −100
        // − 0.03 × 6000 = −280 < −250, so the page closes; at 3000 the result is −190, and the
        // sheet slides back to 0.
        const double projected = layout->alignBottom.value() - kProjection * panRecognizer->velocity(layout).y;
        if (projected < kDismissBelow)
            dismissal();
        else
            slide([layout] { layout->alignBottom = 0; }, {}, true);
        break;
    }
    default:
        break;
    }
}

bool DiscoverPopPage::performKeyCommand(const KeyChord& chord)
{
    // Any other chord returns false so it goes on to other handlers.
    if (chord != keyChord("Escape"))
        return false;
    // A second press while the page slides out is not passed to the screen below.
    if (!closing_)
        dismissal();
    return true;
}

void DiscoverPopPage::closePage()
{
    auto* layout = pageLayout();
    if (!layout || closing_)
        return;
    // Set before the slide and never reset, so taps, pans, Escape and actions during the exit are
    // all ignored.
    closing_ = true;
    std::weak_ptr<DiscoverPopPage> weak = std::static_pointer_cast<DiscoverPopPage>(shared_from_this());
    slide(
        [layout] {
            layout->alignBottom = kClosedAlign;
            layout->setBackgroundColor(Color::clear());
        },
        [weak](bool) {
            // The slide has already moved the sheet away, so the dismissal runs unanimated; a page
            // already gone is skipped.
            if (auto page = weak.lock())
                page->dismiss(false);
        });
}

} // namespace qm
