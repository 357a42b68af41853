/*
 * Builds six settings-style cards, each a dark Card subclass that places its own labels and
 * control in layoutSubviews with kPad margins. Cards that act as their control's delegate make
 * that link in start(): shared_from_this only works once the card is owned by a shared_ptr, so
 * makeSliderSections calls start right after make_shared. The pop-up and pop-over cards keep a raw
 * host pointer and present over the host's root view when tapped, only once that view is loaded.
 * Each delegate callback writes its value into the card's right-hand label.
 */
#include "demo/gallery/SliderSections.h"

#include "platform/graphics/Palette.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "ui/sliders/DiscoverSlider.h"
#include "ui/sliders/SliderDrag.h"
#include "ui/sliders/SliderGradient.h"
#include "ui/sliders/SliderStyleView.h"
#include "ui/sliders/SliderView.h"
#include "ui/sliders/SwitchGradient.h"

#include <cmath>
#include <string>

namespace qm::demo {

namespace {

constexpr double kPad = 16;

std::shared_ptr<Label> makeLabel(const std::string& text, double size, const char* color, Font::Weight weight)
{
    // No frame is set here; each card's layoutSubviews positions its labels.
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(Font::system(size, weight));
    label->setTextColor(paletteColor(color));
    label->setUserInteractionEnabled(false);
    return label;
}

// A dark rounded card, as the settings rows look.
class Card : public View {
public:
    Card()
    {
        setBackgroundColor(paletteColor("Block"));
        layer().setCornerRadius(14);
        layer().setContinuousCorners(true);
        layer().setBorderWidth(1);
        layer().setBorderColor(paletteColor("Stroke"));
    }
};

// Two settings sliders: steps with 31 stops counted from 20, and a continuous strength.
class GradientSliderCard : public Card, public SliderGradientDelegate {
public:
    GradientSliderCard()
    {
        for (auto* s : {steps.get(), strength.get()}) {
            s->setThumb1st(paletteColor("Gradient_1"));
            s->setThumb2st(paletteColor("Gradient_2"));
            s->setTrackActive1st(paletteColor("Gradient_1"));
            s->setTrackActive2st(paletteColor("Gradient_2"));
            s->setTrackBackColor(paletteColor("Gray15"));
            s->setThumbCenterColor(paletteColor("Block"));
        }
        // 10 × (35 − 20) / 30 = 5, which puts 35 at 15 of the 30 gaps between the 31 stops;
        // strength's 5 likewise matches its "50%" label.
        steps->valueSnapCount = 31;
        steps->labelMin = 20;
        steps->baseValuex10 = 10.0 * (35 - 20) / 30;
        strength->baseValuex10 = 5;
        for (auto& v : {stepsTitle, stepsValue, strengthTitle, strengthValue})
            addSubview(v);
        addSubview(steps);
        addSubview(strength);
    }
    void start()
    {
        auto self = std::static_pointer_cast<GradientSliderCard>(shared_from_this());
        steps->delegate = self;
        strength->delegate = self;
        steps->label = stepsValue;
    }
    void sliderChanged(SliderGradient& s) override
    {
        if (&s == steps.get())
            stepsValue->setText(std::to_string(steps->labelNumber()));
        else
            strengthValue->setText(std::to_string(long(strength->value() * 100)) + "%");
    }

    std::shared_ptr<Label> stepsTitle = makeLabel("Steps", 14, "Label", Font::Weight::Medium);
    std::shared_ptr<Label> stepsValue = makeLabel("35", 14, "Gray70", Font::Weight::Medium);
    std::shared_ptr<SliderGradient> steps = std::make_shared<SliderGradient>();
    std::shared_ptr<Label> strengthTitle = makeLabel("Image strength", 14, "Label", Font::Weight::Medium);
    std::shared_ptr<Label> strengthValue = makeLabel("50%", 14, "Gray70", Font::Weight::Medium);
    std::shared_ptr<SliderGradient> strength = std::make_shared<SliderGradient>();

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        double y = 14;
        // The rows are 68 points apart: the first title at 14 with its slider spanning 34–74, the
        // second at 82 with its slider spanning 102–142, which fits the section's 148-point
        // height.
        for (auto [title, value, slider] : {std::tuple{stepsTitle, stepsValue, steps},
                                            std::tuple{strengthTitle, strengthValue, strength}}) {
            title->setFrame({kPad, y, w / 2, 20});
            value->setTextAlignment(TextAlignment::Right);
            value->setFrame({w / 2, y, w / 2 - kPad, 20});
            slider->setFrame({kPad, y + 20, w - 2 * kPad, 40});
            y += 68;
        }
    }
};

// The styled slider, snapping to 0, ½ and 1 when let go near them.
class StyleSliderCard : public Card, public SliderStyleViewDelegate {
public:
    StyleSliderCard()
    {
        slider->setFirstColor(paletteColor("Gradient_1"));
        slider->setSecondColor(paletteColor("Gradient_2"));
        slider->centerThumbTintColor = paletteColor("White");
        slider->thumbRadius = 22;
        slider->centerThumbRadius = 8;
        slider->trackHeight = 4;
        // 0.3 matches the initial "0.30" text of the value label.
        slider->setValue(0.3);
        addSubview(title);
        addSubview(value);
        addSubview(slider);
    }
    void start() { slider->delegate = std::static_pointer_cast<StyleSliderCard>(shared_from_this()); }
    void sliderStyleChanged(SliderStyleView&, double v) override { show(v); }
    void sliderStyleEnded(SliderStyleView&, double v) override { show(v); }

    std::shared_ptr<Label> title = makeLabel("Snaps to 0, ½ and 1", 14, "Label", Font::Weight::Medium);
    std::shared_ptr<Label> value = makeLabel("0.30", 14, "Gray70", Font::Weight::Medium);
    std::shared_ptr<SliderStyleView> slider = std::make_shared<SliderStyleView>();

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        title->setFrame({kPad, 14, w - 2 * kPad, 20});
        value->setTextAlignment(TextAlignment::Right);
        value->setFrame({w / 2, 14, w / 2 - kPad, 20});
        slider->setFrame({kPad, 44, w - 2 * kPad, 22});
    }

private:
    void show(double v)
    {
        char text[16];
        // Two decimals always fit in 16 bytes for values in the slider's range.
        std::snprintf(text, sizeof text, "%.2f", v);
        value->setText(text);
    }
};

// A row with the gradient switch.
class SwitchCard : public Card, public SwitchGradientDelegate {
public:
    SwitchCard()
    {
        toggle->setColor_1(paletteColor("Gradient_1"));
        toggle->setColor_2(paletteColor("Gradient_2"));
        toggle->setBackgroundColor(paletteColor("Gray15"));
        addSubview(title);
        addSubview(state);
        addSubview(toggle);
    }
    void start() { toggle->delegate = std::static_pointer_cast<SwitchCard>(shared_from_this()); }
    void switchChanged() override { state->setText(toggle->value() ? "A new seed every run" : "Keeps the seed"); }

    std::shared_ptr<Label> title = makeLabel("Random seed", 14, "Label", Font::Weight::Medium);
    std::shared_ptr<Label> state = makeLabel("A new seed every run", 12, "Gray50", Font::Weight::Regular);
    std::shared_ptr<SwitchGradient> toggle = std::make_shared<SwitchGradient>();

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        title->setFrame({kPad, 12, w - 100, 20});
        state->setFrame({kPad, 34, w - 100, 16});
        // The 51×31 switch is centred vertically; on the 62-point card it sits at y = 15.5.
        toggle->setFrame({w - kPad - 51, (bounds().size.height - 31) / 2, 51, 31});
    }
};

// A button whose tap opens the upright pop-up slider above it, as the brush size does.
class PopUpSliderCard : public Card {
public:
    explicit PopUpSliderCard(ViewController* host) : host_(host)
    {
        button->setTitle("Brush size");
        button->setTitleColor(paletteColor("Label"));
        button->setFont(Font::system(14, Font::Weight::Medium));
        button->setBackgroundColor(paletteColor("Block 2"));
        button->layer().setCornerRadius(10);
        addSubview(button);
        addSubview(value);
        button->addAction(ControlEvent::TouchUpInside, [this](Control&, ControlEvent) { open(); });
    }

    std::shared_ptr<Button> button = std::make_shared<Button>();
    std::shared_ptr<Label> value = makeLabel("Size 40%", 13, "Gray70", Font::Weight::Medium);

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        button->setFrame({kPad, 12, 130, 40});
        value->setTextAlignment(TextAlignment::Right);
        value->setFrame({w / 2, 22, w / 2 - kPad, 20});
    }

private:
    void open()
    {
        // Taps do nothing while there is no host or its view is not yet loaded.
        if (!host_ || !host_->isViewLoaded())
            return;
        auto slider = std::make_shared<SliderView>();
        // Upright when there is room above the button, else flat.
        const bool upright = button->convert(button->bounds(), nullptr).minY() > 240;
        // size_ is passed in and the last callback writes the result back into it, so the next
        // opening starts from the value left last time.
        slider->present(
            *host_->view(), button, !upright, true,
            [this](double f) { value->setText("Size " + std::to_string(long(f * 100)) + "%"); }, {}, 10, 150,
            size_, [this](double f) { size_ = f; });
    }
    ViewController* host_;
    double size_ = 0.4;
};

// A drag whose state lives in a SliderDrag recogniser, drawing its own two track layers.
class DragStateCard : public Card {
public:
    DragStateCard()
    {
        addSubview(title);
        addSubview(track);
        drag = std::make_shared<SliderDrag>([this](GestureRecognizer&) { follow(); });
        drag->backPro = std::make_shared<ShapeLayer>();
        drag->forPro = std::make_shared<ShapeLayer>();
        drag->backPro->setFillColor(Color::white(1, 0.15));
        drag->forPro->setFillColor(paletteColor("Gradient_1"));
        // The bar starts 60% full before any drag.
        drag->percent = 0.6;
        drag->progressV = track;
        track->layer().addSublayer(drag->backPro);
        track->layer().addSublayer(drag->forPro);
        track->addGestureRecognizer(drag);
    }

    std::shared_ptr<Label> title = makeLabel("Drag anywhere on the bar", 13, "Gray50", Font::Weight::Regular);
    std::shared_ptr<View> track = std::make_shared<View>();
    std::shared_ptr<SliderDrag> drag;

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        title->setFrame({kPad, 10, w - 2 * kPad, 18});
        track->setFrame({kPad, 32, w - 2 * kPad, 28});
        redraw();
    }

private:
    void follow()
    {
        const double width = track->bounds().size.width;
        // Before layout the track has zero width; bailing out here avoids dividing by it.
        if (width <= 0)
            return;
        using S = GestureRecognizer::State;
        // On Began the start position is fixed in points: width 300 and percent 0.6 give 180; a
        // later +60 translation yields 240/300 = 0.8, while +200 clamps to 1.
        if (drag->state() == S::Began)
            drag->begin = drag->percent * width;
        if (drag->state() == S::Began || drag->state() == S::Changed)
            drag->percent = std::clamp((drag->begin + drag->translation(track.get()).x) / width, 0.0, 1.0);
        redraw();
    }
    void redraw()
    {
        const Size s = track->bounds().size;
        const double y = s.height / 2;
        drag->backPro->setFrame(track->bounds());
        drag->forPro->setFrame(track->bounds());
        // Both capsules are inset 4 points from each end with a radius of 4; the fill ends at 4 +
        // (w − 8)·percent, i.e. 179.2 for w = 300 and 0.6.
        drag->backPro->setPath(makePath(BezierPath::capsule(Point{4, y}, Point{s.width - 4, y}, 4)));
        drag->forPro->setPath(
            makePath(BezierPath::capsule(Point{4, y}, Point{4 + (s.width - 8) * drag->percent, y}, 4)));
    }
};

// A settings row whose tap opens the pop-over slider above it.
class PopoverRowCard : public Card, public SliderGradientDelegate {
public:
    explicit PopoverRowCard(ViewController* host) : host_(host)
    {
        addSubview(title);
        addSubview(value);
        // The whole card is the tap target, not just its labels.
        addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { open(); }));
    }
    void sliderChanged(SliderGradient& s) override
    {
        strength_ = s.labelNumber();
        value->setText(std::to_string(strength_));
    }

    std::shared_ptr<Label> title = makeLabel("Prompt strength", 14, "Label", Font::Weight::Medium);
    std::shared_ptr<Label> value = makeLabel("7", 14, "Gray70", Font::Weight::Medium);

protected:
    void layoutSubviews() override
    {
        const double w = bounds().size.width;
        title->setFrame({kPad, 15, w / 2, 20});
        value->setTextAlignment(TextAlignment::Right);
        value->setFrame({w / 2, 15, w / 2 - kPad, 20});
    }

private:
    void open()
    {
        if (!host_ || !host_->isViewLoaded())
            return;
        // The border stays highlighted while the pop-over is open; the dismiss callback restores
        // it through a weak pointer, so it does nothing once the card is gone.
        layer().setBorderColor(paletteColor("Gradient_1"));
        std::weak_ptr<View> weak = weak_from_this();
        auto slider = showSliderPopover(
            shared_from_this(),
            "Adjusts how much the image will be like your prompt. Higher values keep your image closer to your prompt.",
            [weak]() {
                if (auto self = weak.lock())
                    self->layer().setBorderColor(paletteColor("Stroke"));
            },
            *host_->view());
        // There are 21 stops from 0 in steps of 1; the stored strength 7 places the slider at 10 ×
        // 7 / 20 = 3.5.
        slider->valueSnapCount = 21;
        slider->labelMin = 0;
        slider->labelUnit = 1;
        slider->label = value;
        slider->baseValuex10 = 10.0 * strength_ / 20;
        slider->delegate = std::static_pointer_cast<PopoverRowCard>(shared_from_this());
    }
    ViewController* host_;
    long strength_ = 7;
};

} // namespace

std::vector<GallerySection> makeSliderSections(GalleryContext& context)
{
    std::vector<GallerySection> sections;
    // Each delegate card is owned by a shared_ptr before start() runs; the other three need no
    // start.
    auto gradient = std::make_shared<GradientSliderCard>();
    gradient->start();
    sections.push_back({"SliderGradient", gradient, 148});
    auto style = std::make_shared<StyleSliderCard>();
    style->start();
    sections.push_back({"SliderStyleView", style, 80});
    auto toggle = std::make_shared<SwitchCard>();
    toggle->start();
    sections.push_back({"SwitchGradient", toggle, 62});
    sections.push_back({"SliderView", std::make_shared<PopUpSliderCard>(context.host), 64});
    sections.push_back({"SliderDrag", std::make_shared<DragStateCard>(), 72});
    sections.push_back({"DiscoverSlider", std::make_shared<PopoverRowCard>(context.host), 50});
    return sections;
}

} // namespace qm::demo
