#pragma once
// A styled value slider: a thin gradient track, a round gradient thumb with a centre
// disc, and values that snap to 0, ½ and 1 when released near them.

#include "platform/graphics/BezierPath.h"
#include "platform/views/Control.h"

#include <memory>
#include <optional>
#include <vector>

namespace qm {

class GradientLayer;
class ShapeLayer;
class SliderStyleView;

class SliderStyleViewDelegate {
public:
    virtual ~SliderStyleViewDelegate() = default;
    virtual void sliderStyleBegan(SliderStyleView&, double) {}
    virtual void sliderStyleChanged(SliderStyleView&, double) {}
    virtual void sliderStyleEnded(SliderStyleView&, double) {}
};

class SliderStyleView : public Control {
public:
    SliderStyleView();
    explicit SliderStyleView(const Rect& frame);
    ~SliderStyleView() override;

    // How close to 0, ½ or 1 a value snaps there.
    static constexpr double delta = 0.05;
    double trackHeight = 5;
    double thumbRadius = 11;       // the thumb's diameter
    double centerThumbRadius = 6;  // the centre disc's diameter
    std::optional<Color> centerThumbTintColor; // none: white
    Color firstColor() const { return firstColor_; }
    void setFirstColor(Color c);
    Color secondColor() const { return secondColor_; }
    void setSecondColor(Color c);
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p);
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p);
    std::vector<Color> gradientColors{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};
    std::weak_ptr<SliderStyleViewDelegate> delegate;
    // The thumb's own tint; the thumb view's background when set (else white).
    std::optional<Color> thumbTintColor;

    // The slider's value in [0, 1].
    double value() const { return value_; }
    void setValue(double v);

    // The value reported for `v`: 0.5, 1 or 0 when within `delta` of one, else `v`.
    static double reportedValue(double v);

    Rect trackRect(const Rect& bounds) const;
    Rect thumbRect(const Rect& bounds) const;

    // The value-changed handler: reads the phase of the event's first touch, snaps the
    // value and tells the delegate.
    void pan(SliderStyleView& slider, const Event& event);

    // The thumb view, made on first use.
    const std::shared_ptr<View>& thumbView();
    bool isTrackingThumb() const { return tracking_; }

    // Assembles the thumb (gradient and centre disc) from the current fields.
    void renderThumb();

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void track(const Event& event, Point at, TouchPhase phase);

    Color firstColor_ = Color::white(1);
    Color secondColor_ = Color::white(1);
    Point startPoint_{0, 0.25};
    Point endPoint_{1, 0.5};
    double value_ = 0;
    bool didLoad_ = false;
    bool tracking_ = false;
    double grab_ = 0; // where on the thumb the finger holds it
    std::shared_ptr<View> thumb_;
    std::shared_ptr<ShapeLayer> shapeLayer_;       // the filled part's outline, masking the gradient
    std::shared_ptr<GradientLayer> gradientLayer_; // the filled part
    std::shared_ptr<View> trackBack_;
    BezierPath path_;
    std::shared_ptr<GestureRecognizer> tracker_;
    std::optional<Event> currentEvent_;
};

} // namespace qm
