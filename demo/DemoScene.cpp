/*
 * Builds the demo scene's view tree in DemoController::loadView: a gradient root, a title caption,
 * a spinning gradient ring, a card that can be dragged, and a ball moved by a button. Each view
 * gets a restoration identifier ("root", "spinner", "card", "ball", "springButton") so the
 * automation driver can find it by name. Backdrop and Caption draw through their own layer, which
 * they pass to the View constructor and cast back from layer(). The button's tap handler holds the
 * ball only weakly.
 */
#include "demo/DemoScene.h"

#include "platform/layers/GradientLayer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/TextLayer.h"
#include "platform/views/Gestures.h"

#include <cmath>

namespace qm::demo {

namespace {

// A view whose layer is a gradient.
class Backdrop : public View {
public:
    // The view is built on a GradientLayer, which is why the static_cast of layer() just below
    // matches the real layer type.
    Backdrop() : View(std::make_shared<GradientLayer>())
    {
        auto& g = static_cast<GradientLayer&>(layer());
        g.setColors({Color::rgb(0.10, 0.09, 0.20), Color::rgb(0.02, 0.02, 0.05)});
    }
};

// A line of text; reports it to the automation driver.
class Caption : public View {
public:
    explicit Caption(const std::string& text, double size) : View(std::make_shared<TextLayer>())
    {
        auto& t = static_cast<TextLayer&>(layer());
        TextAttributes a;
        a.font = Font::system(size, Font::Weight::Semibold);
        a.alignment = TextAlignment::Center;
        t.setAttributes(a);
        t.setText(text);
        t.setForegroundColor(Color::white());
        // Captions ignore touches, so a tap on the "Spring" text falls through to the button view
        // beneath it.
        setUserInteractionEnabled(false);
    }
    // Reads the text back from the layer, so the driver sees exactly the string that is drawn.
    std::string automationText() const override { return static_cast<const TextLayer&>(layer()).text(); }
};

// A rounded card with a soft shadow that follows the finger.
class DemoCard : public View {
public:
    DemoCard() : View(Rect{40, 260, 150, 110})
    {
        setRestorationIdentifier("card");
        setBackgroundColor(Color::rgb(0.93, 0.38, 0.55));
        layer().setCornerRadius(16);
        layer().setContinuousCorners(true);
        layer().setShadowOpacity(0.5);
        layer().setShadowRadius(12);
        layer().setShadowOffset({0, 8});
        // On Began the handler records the centre in start_. Every call then sets the centre to
        // start_ plus the translation in superview coordinates, so the card keeps the point where
        // it was grabbed. While the drag lasts the card is scaled to 105%. On Ended it animates
        // back to the identity transform over 0.25 s and still takes touches meanwhile.
        auto pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
            auto& p = static_cast<PanGestureRecognizer&>(g);
            if (p.state() == GestureRecognizer::State::Began)
                start_ = center();
            Point t = p.translation(superview());
            setCenter(start_ + t);
            if (p.state() == GestureRecognizer::State::Ended) {
                AnimationOptions o;
                o.allowUserInteraction = true;
                View::animate(0.25, 0, 1.0, 0, o, [this] { setTransform({}); });
            } else {
                setTransform(AffineTransform::scale(1.05, 1.05));
            }
        });
        addGestureRecognizer(pan);
    }

private:
    Point start_;
};

} // namespace

void DemoController::loadView()
{
    auto root = std::make_shared<Backdrop>();
    root->setRestorationIdentifier("root");
    setView(root);

    auto title = std::make_shared<Caption>("Quillmere views", 24);
    title->setFrame({0, 80, 390, 40});
    root->addSubview(title);

    // A quarter ring spinning for ever, drawn as the mask of a gradient.
    auto spinner = std::make_shared<View>(Rect{165, 150, 60, 60});
    spinner->setRestorationIdentifier("spinner");
    spinner->setUserInteractionEnabled(false);
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame({0, 0, 60, 60});
    gradient->setColors({Color::rgb(0.36, 0.55, 1.0), Color::rgb(0.86, 0.35, 1.0)});
    auto arc = std::make_shared<ShapeLayer>();
    arc->setFrame({0, 0, 60, 60});
    BezierPath ring;
    // The ring has radius 24 around the centre of the 60-point square, running from π/2 to 1.6π.
    // With the 8-point stroke it reaches 28 from the centre, inside the 30-point half side.
    ring.addArc({30, 30}, 24, M_PI / 2, M_PI * 1.6, true);
    arc->setPath(makePath(ring));
    arc->setFillColor(std::nullopt);
    arc->setStrokeColor(Color::black());
    arc->setLineWidth(8);
    arc->setLineCap(LineCap::round);
    // The stroked arc becomes the gradient's mask, so the stroke colour only has to be opaque; the
    // gradient's colours are what appear along the ring.
    gradient->setMask(arc);
    spinner->layer().addSublayer(gradient);
    // One full turn (0 to 2π) every 1.2 s, repeated endlessly on the gradient layer under the key
    // "1".
    auto spin = std::make_shared<BasicAnimation>("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = 2 * M_PI;
    spin->duration = 1.2;
    spin->cumulative = true;
    spin->repeatCount = Animation::kEndless;
    gradient->addAnimation(spin, "1");
    root->addSubview(spinner);

    root->addSubview(std::make_shared<DemoCard>());

    auto ball = std::make_shared<View>(Rect{40, 560, 44, 44});
    ball->setRestorationIdentifier("ball");
    ball->setBackgroundColor(Color::rgb(0.98, 0.80, 0.30));
    ball->layer().setCornerRadius(22);
    ball->setUserInteractionEnabled(false);
    root->addSubview(ball);

    auto button = std::make_shared<View>(Rect{95, 680, 200, 50});
    button->setRestorationIdentifier("springButton");
    button->setBackgroundColor(Color::white(1, 0.15));
    button->layer().setCornerRadius(25);
    button->layer().setContinuousCorners(true);
    auto label = std::make_shared<Caption>("Spring", 17);
    label->setFrame({0, 0, 200, 50});
    button->addSubview(label);
    // The handler keeps only a weak pointer, so the button does not keep the ball alive; once the
    // ball is gone the tap does nothing.
    std::weak_ptr<View> weakBall = ball;
    button->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakBall](GestureRecognizer&) {
        auto b = weakBall.lock();
        if (!b)
            return;
        // Toggles sides around x = 195. The ball starts with centre x 40 + 22 = 62, so the first
        // tap sends it to 328 and the next one back to 62.
        double target = b->center().x < 195 ? 328 : 62;
        View::animate(0.8, 0, 0.45, 0, {}, [&] { b->setCenter({target, b->center().y}); });
    }));
    root->addSubview(button);
}

} // namespace qm::demo
