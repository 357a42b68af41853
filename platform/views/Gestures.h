#pragma once
// The standard recognisers: tap, long press, pan and pinch.

#include "platform/views/GestureRecognizer.h"

#include <deque>

namespace qm {

class Timer;

// Recognised when a finger goes down and up without moving more than 10 points.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double kAllowableMovement = 10;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    Point start_;
};

// Begins when a finger stays down for `minimumPressDuration` without moving more than
// `allowableMovement`; changes as it moves; ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point start_;
    std::shared_ptr<Timer> timer_;
};

// Begins once the fingers have moved 10 points; reports translation and velocity.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double kHysteresis = 10;
    size_t minimumNumberOfTouches = 1;
    size_t maximumNumberOfTouches = 100;

    // Movement since the gesture started, in `view`'s coordinates (window for none).
    Point translation(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in `view`'s coordinates, over the last tenth of a second.
    Point velocity(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point startWindow_;   // centroid where translation is zero, window points
    Point currentWindow_;
    std::deque<std::pair<double, Point>> samples_;
};

// Two fingers: scale is the distance between them over the distance at the start.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double scale = 1;
    double velocity = 0; // scale per second
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double spread() const;
    double startSpread_ = 0;
    double lastTime_ = 0;
};

} // namespace qm
