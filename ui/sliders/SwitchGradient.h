#pragma once
// An on/off switch: "on" is a left-to-right two-colour gradient with a white dot at the
// right end, "off" is the view's own background with the dot at the left.

#include "platform/graphics/Color.h"
#include "platform/views/View.h"

#include <memory>

namespace qm {

class GradientLayer;
class LayoutValue;
class TapGestureRecognizer;

class SwitchGradientDelegate {
public:
    virtual ~SwitchGradientDelegate() = default;
    // Every change, including setting the value it already has; read `value` yourself.
    virtual void switchChanged() = 0;
};

class SwitchGradient : public View {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kMargin = 2; // around the dot at either end

    SwitchGradient();
    explicit SwitchGradient(const Rect& frame);
    ~SwitchGradient() override;

    bool value() const { return value_; }
    // Stores and applies the value: the dot glides, the gradient fades, the delegate hears.
    void setValue(bool on);

    bool didLoad() const { return didLoad_; }
    const std::shared_ptr<GradientLayer> gradient;
    const std::shared_ptr<View> dot = std::make_shared<View>();

    Color color_1() const { return color1_; }
    void setColor_1(Color c);
    Color color_2() const { return color2_; }
    void setColor_2(Color c);
    Color dotColor() const { return dotColor_; }
    void setDotColor(Color c);

    // The dot's leading edge; weak, owned by the switch.
    LayoutValue* leading() const { return leading_.get(); }
    std::weak_ptr<SwitchGradientDelegate> delegate;

    // Where the dot's leading edge rests for `on` at the current size.
    double dotOffset(bool on) const;

    // The tap handler: inverts the value.
    void tap(TapGestureRecognizer& recognizer);

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void applyColors();
    void applyValue();

    bool value_ = true;
    bool didLoad_ = false;
    Color color1_ = Color::rgb(0.2, 0.8, 0.4);
    Color color2_ = Color::rgb(0.2, 0.45, 1.0);
    Color dotColor_ = Color::white(1);
    std::unique_ptr<LayoutValue> leading_;
    double laidOutWidth_ = -1;
};

} // namespace qm
