#pragma once
// A short-lived pop-up slider shown next to a button: reports a fraction while its knob is
// dragged, lies flat or stands upright, and closes on the first touch outside its body
// (a touch on its own button is swallowed so it does not press the button as well).

#include "platform/views/View.h"

#include <functional>
#include <memory>

namespace qm {

class BlurView;
class PanGestureRecognizer;
class ShapeLayer;

class SliderView : public View {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kKnobSize = 40;
    static constexpr double kInset = 25; // from the body's edge to the track's ends

    SliderView();
    ~SliderView() override;

    const std::shared_ptr<View> back = std::make_shared<View>();
    std::function<void(double)> completion; // every change
    std::function<void()> beginC;           // a drag begins
    std::function<void(double)> endC;       // a drag ends
    // The button the slider belongs to; weak.
    std::weak_ptr<View> sourceV;
    const std::shared_ptr<BlurView> blur;
    // Invisible guide whose width is the track length.
    const std::shared_ptr<View> progress = std::make_shared<View>();
    const std::shared_ptr<ShapeLayer> backPro, forPro;
    const std::shared_ptr<View> drager = std::make_shared<View>();
    bool isHoz = true;
    double begin = 0;
    double percent = 0;

    // Shows the slider in `container` beside `source`: `length` points of track,
    // `offset` points clear of the source's top, upright unless `horizontal`.
    void present(View& container, const std::shared_ptr<View>& source, bool horizontal, bool withBlur,
                 std::function<void(double)> change, std::function<void()> beginCallback, double offset,
                 double length, double initial, std::function<void(double)> endCallback);
    void setPercent(double x);
    // The knob's pan handler.
    void dragValue(PanGestureRecognizer& pan);
    // Shrinks the body towards its top-right corner and fades it out.
    void collapse();
    // Whether an outside touch has started the close.
    bool isClosing() const { return closing_; }

    // Escape closes it without a choice, as a touch outside does.
    bool performKeyCommand(const KeyChord& chord) override;
    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;

private:
    void startClosing();
    bool closing_ = false;
};

} // namespace qm
