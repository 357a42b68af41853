#pragma once
// The onboarding's prompt box with a red glow running around its edge once a second while
// the prompt is empty and the keyboard is down. The box shows only where the glow passes;
// with the glow off, the whole box shows.

#include "platform/layers/ShapeLayer.h"
#include "ui/styled/BoxGradient.h"

#include <memory>

namespace qm {

class OnBoardingSearch : public BoxGradient {
public:
    static constexpr const char* kGlowKey = "glow";
    static constexpr double kLap = 1;         // seconds per turn
    static constexpr double kLaps = 1000;
    static constexpr double kGlowRadius = 20;
    static constexpr double kMaskGrowth = 1.1;

    OnBoardingSearch();
    ~OnBoardingSearch() override;

    // The view whose rendering masks the box, and the shape that carries the glow.
    const std::shared_ptr<View> _mask = std::make_shared<View>();
    const std::shared_ptr<ShapeLayer> shape = std::make_shared<ShapeLayer>();
    // Whether the glow runs; call update() after changing it.
    bool isAnimationEnable = true;
    void update();
    bool glowLoaded() const { return glowLoaded_; }

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    // The glow's path and its lap for the current size.
    void shapeGlow();
    void startGlow();

    bool glowLoaded_ = false;
    Size glowSize_;
};

} // namespace qm
