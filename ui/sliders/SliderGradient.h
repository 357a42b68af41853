#pragma once
// The settings slider: a thin track whose filled part and round thumb carry left-to-right
// two-colour gradients, continuous or snapping to a number of stops. Drags start only on
// or near the thumb; values are fractions in [0, 1].

#include "platform/graphics/Color.h"
#include "platform/views/View.h"

#include <memory>

namespace qm {

class GradientLayer;
class Label;
class LayoutValue;
class PanGestureRecognizer;
class SliderGradient;

// Drag events of a SliderGradient, in this order for every drag.
class SliderGradientDelegate {
public:
    virtual ~SliderGradientDelegate() = default;
    virtual void sliderBegan(SliderGradient&) {}
    virtual void sliderChanged(SliderGradient&) {}
    virtual void sliderEnded(SliderGradient&) {}
};

// `f` moved to the nearest of `count` evenly spaced stops (ends included); halves round
// away from zero. A count below 2 leaves `f` as it is.
double snapFraction(double f, int count);

class SliderGradient : public View {
public:
    static constexpr double kSnapDuration = 0.25;
    // How far around the thumb a touch still grabs it.
    static constexpr double kThumbSlop = 10;

    SliderGradient();
    explicit SliderGradient(const Rect& frame);
    ~SliderGradient() override;

    // --- the tree (built on first drawing) ---
    const std::shared_ptr<View> track = std::make_shared<View>();
    const std::shared_ptr<View> trackActive = std::make_shared<View>();
    const std::shared_ptr<GradientLayer> trackActiveGradient;
    const std::shared_ptr<View> thumb = std::make_shared<View>();
    const std::shared_ptr<GradientLayer> thumbGradient;
    const std::shared_ptr<View> thumbCenterDot = std::make_shared<View>();
    bool didLoad() const { return didLoad_; }

    // --- style; setting any of these re-applies it ---
    double trackHeight() const { return trackHeight_; }
    void setTrackHeight(double h);
    double thumbSize() const { return thumbSize_; }
    void setThumbSize(double s);
    double thumbCenterSize() const { return thumbCenterSize_; }
    void setThumbCenterSize(double s);
    Color trackBackColor() const { return trackBackColor_; }
    void setTrackBackColor(Color c);
    Color trackActive1st() const { return trackActive1st_; }
    void setTrackActive1st(Color c);
    Color trackActive2st() const { return trackActive2st_; }
    void setTrackActive2st(Color c);
    Color thumb1st() const { return thumb1st_; }
    void setThumb1st(Color c);
    Color thumb2st() const { return thumb2st_; }
    void setThumb2st(Color c);
    Color thumbCenterColor() const { return thumbCenterColor_; }
    void setThumbCenterColor(Color c);

    // The value shown on first drawing, times ten.
    double baseValuex10 = 1;
    // Stops including both ends; 0 or less is continuous.
    int valueSnapCount = -1;

    // Clamped to [0, 1]; moves the thumb (gliding on a spring when snapping).
    double value() const { return value_; }
    void setValue(double v);

    // Weak; told about drags.
    std::weak_ptr<SliderGradientDelegate> delegate;
    // Weak; a label the owner shows the value in, counted from labelMin in labelUnit steps.
    std::weak_ptr<Label> label;
    double labelMin = 0;
    double labelUnit = 1;
    // labelMin + labelUnit × value × (valueSnapCount − 1), truncated: the number owners
    // show in `label`. A stop never reads one less through rounding error.
    long labelNumber() const;

    // Thumb position (its leading edge) at the start of the current drag.
    double beginConstant = 0;
    // Where the thumb's leading edge sits now (moving while it glides).
    double thumbOffset() const;
    // Room the thumb's leading edge can travel.
    double freeWidth() const;

    // Pushes sizes and colours into the tree.
    void applyStyle();
    // The thumb's pan handler.
    void drag(PanGestureRecognizer& pan);

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void positionThumb();

    bool didLoad_ = false;
    double trackHeight_ = 4;
    double thumbSize_ = 22;
    double thumbCenterSize_ = 6;
    Color trackBackColor_ = Color::white(0.5);
    Color trackActive1st_ = Color::rgb(0.2, 0.8, 0.4);
    Color trackActive2st_ = Color::rgb(0.2, 0.45, 1.0);
    Color thumb1st_ = Color::rgb(0.2, 0.8, 0.4);
    Color thumb2st_ = Color::rgb(0.2, 0.45, 1.0);
    Color thumbCenterColor_ = Color::black();
    double value_ = 0;
    // The thumb's leading edge; exists from the first drawing.
    std::unique_ptr<LayoutValue> thumbLeadingConstraint;
    double laidOutWidth_ = -1;
};

} // namespace qm
