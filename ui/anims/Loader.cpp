#include "ui/anims/Loader.h"

#include "platform/graphics/Palette.h"
#include "platform/window/WindowHost.h"

#include <numbers>

namespace qm {

namespace {
constexpr double kGradientSidePad = 10;
constexpr double kGradientEndPad = 15;
} // namespace

const std::shared_ptr<Loader>& Loader::shared()
{
    static const std::shared_ptr<Loader> loader = std::make_shared<Loader>();
    return loader;
}

Loader::Loader()
{
    // A grey track: black on the dark pages would leave the arc spinning on nothing.
    uC->setFillColor(paletteColor("Gray30"));
    oC->setFillColor(Color::black());
}

bool Loader::pointInside(Point, const Event*) { return true; }

void Loader::draw(const Rect&)
{
    // The track goes beneath the holder so the arc shows on top of it.
    layer().insertSublayer(uC, 0);
    addSubview(cV);
    cV->layer().addSublayer(gradient);
    cV->layer().addSublayer(oC);
    cV->layer().setMask(oC);
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({0, 1});
    gradient->setColors({paletteColor("Gradient_1"), paletteColor("Gradient_2")});

    // One registration however often the loader is drawn.
    std::weak_ptr<View> weak = weak_from_this();
    becameActive_ = NotificationCenter::defaultCenter().addObserver(kAppDidBecomeActive, [weak](const Notification&) {
        // Only the spin comes back: the overlay keeps its opacity, so one that is shown
        // stays shown and keeps taking touches.
        if (auto self = std::static_pointer_cast<Loader>(weak.lock()); self && self->window())
            self->spin();
    });
}

void Loader::didMoveToWindow()
{
    // An endless spin off screen would keep frames coming for nothing.
    if (!window())
        oC->removeAnimation(kSpinKey);
}

void Loader::spin()
{
    auto rotation = std::make_shared<BasicAnimation>("transform.rotation.z");
    rotation->fromValue = 0.0;
    rotation->toValue = 2 * std::numbers::pi;
    rotation->duration = kTurnSeconds;
    rotation->cumulative = true;
    rotation->repeatCount = Animation::kEndless;
    oC->addAnimation(rotation, kSpinKey);
}

void Loader::start()
{
    spin();
    setUserInteractionEnabled(true);
    setAlpha(0);
    setBackgroundColor(Color::rgb(0, 0, 0, 0.3));

    const Rect b = bounds();
    const Point centre{b.midX(), b.midY()};
    cV->setFrame({centre, Size{}});
    gradient->setFrame({-size - kGradientSidePad, -size - kGradientEndPad, 2 * size + 2 * kGradientSidePad,
                        2 * size + 2 * kGradientEndPad});

    const double width = 2 * size / 5;
    p.lineCap = LineCap::round;
    p.lineJoin = LineJoin::round;
    p.addArc(centre, size, 0, 2 * std::numbers::pi, true);
    p.close();
    uC->setPath(makePath(p.strokedOutline(width)));
    p.removeAllPoints();

    p.addArc({0, 0}, size, std::numbers::pi / 2, std::numbers::pi, true);
    oC->setPath(makePath(p.strokedOutline(width)));
    p.removeAllPoints();
}

} // namespace qm
