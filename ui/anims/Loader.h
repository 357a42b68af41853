#pragma once
// The app's modal loading overlay: a dimmed cover that takes every touch, with a dark
// ring and a gradient quarter arc spinning on it about the centre. One shared instance.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/View.h"

#include <memory>

namespace qm {

class Loader : public View {
public:
    // The app's loader, created on first use and kept for the run.
    static const std::shared_ptr<Loader>& shared();

    Loader();

    // Ring radius in points.
    double size = 0;
    const std::shared_ptr<View> cV = std::make_shared<View>();               // zero-size holder at the centre
    const std::shared_ptr<ShapeLayer> uC = std::make_shared<ShapeLayer>();   // the track ring
    const std::shared_ptr<ShapeLayer> oC = std::make_shared<ShapeLayer>();   // the spinning arc
    const std::shared_ptr<GradientLayer> gradient = std::make_shared<GradientLayer>();

    static constexpr const char* kSpinKey = "1";
    static constexpr double kTurnSeconds = 1.2;

    // Starts the spin and lays out ring and arc for the current bounds and `size`. The
    // loader is left fully transparent, dimming black, ready for the caller to raise it.
    void start();

    bool pointInside(Point point, const Event* event) override;

protected:
    void draw(const Rect& rect) override;
    void didMoveToWindow() override;

private:
    void spin();

    BezierPath p; // scratch path for the shapes
    NotificationCenter::Token becameActive_;
};

} // namespace qm
