/*
 * Presents a card of choices over a dimming backdrop that covers the host. show sizes the view to
 * the host, builds the card, snaps it to its collapsed look and springs it open. Each option row
 * carries an AlertGesture holding its index. A tap reports that index through action and then
 * closes; the closing_ flag stops any later tap, Escape or outside touch from acting again.
 * hitTest hands touches on the card to its subviews; a touch outside starts closing and passes
 * through to the views beneath.
 */
#include "ui/menus/AlertOptionsView.h"

#include "platform/graphics/Palette.h"
#include "ui/menus/OverlayTouch.h"

namespace qm {

namespace {

std::shared_ptr<View> hairline(double y, double width)
{
    // A half-point-high divider that ignores touches, so taps reach the rows under it.
    auto line = std::make_shared<View>(Rect{0, y, width, 0.5});
    line->setBackgroundColor(paletteColor("Divider"));
    line->setUserInteractionEnabled(false);
    return line;
}

void spring(double duration, const std::function<void()>& changes, std::function<void(bool)> done = {})
{
    // Zero delay, damping 1.0 and no initial velocity: the spring settles without bouncing.
    View::animate(duration, 0, 1.0, 0, AnimationOptions{}, changes, std::move(done));
}

} // namespace

void AlertOptionsView::build()
{
    alert = std::make_shared<View>();
    alert->setBackgroundColor(paletteColor("Block 2"));
    alert->layer().setCornerRadius(16);
    alert->layer().setContinuousCorners(true);
    alert->setClipsToBounds(true);
    addSubview(alert);

    topbar = std::make_shared<View>(Rect{0, 0, width, titheight});
    topbar->setUserInteractionEnabled(false);
    alert->addSubview(topbar);
    titView = std::make_shared<Label>();
    titView->setText(title.string.value_or(""));
    titView->setTextColor(title.color.value_or(paletteColor("White")));
    titView->setFont(Font::system(16, Font::Weight::Semibold));
    titView->setTextAlignment(TextAlignment::Center);
    titView->setNumberOfLines(0);
    topbar->addSubview(titView);
    descriptView = std::make_shared<Label>();
    descriptView->setText(descript ? descript->string.value_or("") : "");
    descriptView->setTextColor(descript && descript->color ? *descript->color : paletteColor("Gray50"));
    descriptView->setFont(Font::system(12));
    descriptView->setTextAlignment(TextAlignment::Center);
    descriptView->setNumberOfLines(0);
    descriptView->setHidden(!descript);
    topbar->addSubview(descriptView);
    if (descript) {
        // With a description the title takes the top half and the description the bottom. For
        // example, titheight 80 gives the title y 14 and height 26, and the description y 40 and
        // height 30.
        titView->setFrame({16, 14, width - 32, titheight / 2 - 14});
        descriptView->setFrame({16, titheight / 2, width - 32, titheight / 2 - 10});
    } else {
        titView->setFrame({16, 0, width - 32, titheight});
    }

    mainSpacer = hairline(titheight, width);
    alert->addSubview(mainSpacer);
    // The recognisers hold only a weak reference, so rows owned by the view do not keep it alive.
    std::weak_ptr<View> weak = weak_from_this();
    double y = titheight;
    for (size_t i = 0; i < options.size(); ++i) {
        // Separators go only between rows; the first row is separated from the title by
        // mainSpacer.
        if (i > 0) {
            auto line = hairline(y, width);
            alert->addSubview(line);
            spacer.push_back(line);
        }
        auto row = std::make_shared<View>(Rect{0, y, width, itemheight});
        auto label = std::make_shared<Label>(Rect{16, 0, width - 32, itemheight});
        label->setText(options[i].string.value_or(""));
        label->setTextColor(options[i].color.value_or(paletteColor("Label")));
        label->setFont(Font::system(15, Font::Weight::Medium));
        label->setTextAlignment(TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        row->addSubview(label);
        auto gesture = std::make_shared<AlertGesture>([weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<AlertOptionsView>(weak.lock()))
                self->optionTapped(static_cast<AlertGesture&>(g));
        });
        gesture->i = int(i);
        row->addGestureRecognizer(gesture);
        alert->addSubview(row);
        buttons.push_back(row);
        labels.push_back(label);
        // y ends at the card's height. For example, three options at the defaults give 80 + 3 * 80
        // = 320.
        y += itemheight;
    }
    Rect b = bounds();
    alert->setBounds({0, 0, width, y});
    // Centring uses the bounds show set from the host, so build must run after setFrame.
    alert->setCenter(b.center());
}

void AlertOptionsView::show(View& host)
{
    setFrame(host.bounds());
    host.addSubview(shared_from_this());
    build();
    // The collapsed state is set without animation so that the spring starts from it.
    View::performWithoutAnimation([&] { collapse(); });
    spring(kSpringDuration, [&] {
        setBackgroundColor(paletteColor("Overlay"));
        alert->setTransform({});
        alert->setAlpha(1);
    });
}

void AlertOptionsView::collapse()
{
    setBackgroundColor(Color::clear());
    if (!alert)
        return;
    alert->setTransform(shrunkTransform(0, -0.1 * alert->bounds().height()));
    alert->setAlpha(0);
}

void AlertOptionsView::close()
{
    // Set before the animation, so taps, Escape and outside touches during it are ignored.
    closing_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    // Removal waits for the collapse to finish; the weak reference lets a view already released be
    // skipped.
    spring(kSpringDuration, [this] { collapse(); }, [weak](bool) {
        if (auto self = weak.lock())
            self->removeFromSuperview();
    });
}

void AlertOptionsView::optionTapped(AlertGesture& gesture)
{
    // A second tap while closing reports nothing.
    if (closing_)
        return;
    if (action)
        action(gesture.i);
    close();
}

// Claims every point, so hitTest decides for each touch over the host.
bool AlertOptionsView::pointInside(Point, const Event*)
{
    return true;
}

std::shared_ptr<View> AlertOptionsView::hitTest(Point point, const Event* event)
{
    if (!alert || isHidden() || !isUserInteractionEnabled())
        return nullptr;
    if (classifyOverlayTouch(*this, alert.get(), nullptr, point, event) == OverlayTouch::Body) {
        // The card keeps its touches even while it springs open.
        auto hit = hitTestSubviews(*alert, alert->convertFrom(point, this), event);
        return hit ? hit : alert;
    }
    // A hit test without an event does not close the card; a real touch outside closes it once.
    if (event && !closing_)
        close();
    return nullptr; // the touch goes on to the views below
}

bool AlertOptionsView::performKeyCommand(const KeyChord& chord)
{
    return closeOnEscape(chord, closing_, [this] { close(); });
}

} // namespace qm
