#include "ui/touch/UIScrollViewMultitouch.h"

#include "platform/views/GestureRecognizer.h"

namespace qm {

bool UIScrollViewMultitouch::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (passView && recognizer.numberOfTouches() == 1 && recognizer.location(passView.get()).y > 0) {
        // One finger draws: hold the content still and end any zoom in progress.
        setContentOffset(contentOffset());
        setZoomScale(zoomScale(), false);
        if (auto* d = delegate())
            d->scrollViewDidEndZooming(*this, nullptr, 0);
        return false;
    }
    return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

// Keeps the pass view alive while it handles the touches (it may clear `passView`) and
// marks the forwarding, so that touches the pass view hands back up its responder chain
// to this view are not sent to it again.
class UIScrollViewMultitouch::Forwarding {
public:
    explicit Forwarding(UIScrollViewMultitouch& owner) : owner_(owner), pass_(owner.passView) { owner_.forwarding_ = true; }
    ~Forwarding() { owner_.forwarding_ = false; }
    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;

private:
    UIScrollViewMultitouch& owner_;
    std::shared_ptr<View> pass_;
};

bool UIScrollViewMultitouch::forPassView(const TouchSet& touches) const
{
    if (!passView || forwarding_)
        return false;
    for (const auto& t : touches)
        if (t->location(passView.get()).y > 0)
            return true;
    return false;
}

void UIScrollViewMultitouch::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (forPassView(touches)) {
        Forwarding guard(*this);
        passView->touchesBegan(touches, event);
        return;
    }
    ScrollView::touchesBegan(touches, event);
}

void UIScrollViewMultitouch::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (forPassView(touches)) {
        Forwarding guard(*this);
        passView->touchesMoved(touches, event);
        return;
    }
    ScrollView::touchesMoved(touches, event);
}

void UIScrollViewMultitouch::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (forPassView(touches)) {
        Forwarding guard(*this);
        passView->touchesEnded(touches, event);
        return;
    }
    ScrollView::touchesEnded(touches, event);
}

void UIScrollViewMultitouch::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (forPassView(touches)) {
        Forwarding guard(*this);
        passView->touchesCancelled(touches, event);
        return;
    }
    ScrollView::touchesCancelled(touches, event);
}

} // namespace qm
