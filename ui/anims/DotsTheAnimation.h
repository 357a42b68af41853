#pragma once
// Soft glowing gradient dots that rise from below the view, wobble sideways and fade
// out. Starts itself on its first drawing; pauses releasing while out of a window.

#include "platform/graphics/BezierPath.h"
#include "platform/layers/GradientLayer.h"
#include "platform/views/View.h"
#include "ui/anims/AnimationRandom.h"

#include <memory>
#include <vector>

namespace qm {

class DotsTheAnimation : public View {
public:
    struct Range {
        double lower, upper;
    };

    DotsTheAnimation();
    explicit DotsTheAnimation(const Rect& frame);

    // --- inspectable; dots already made keep their colours ---
    Color firstColor() const { return firstColor_; }
    void setFirstColor(Color c);
    Color secondColor() const { return secondColor_; }
    void setSecondColor(Color c);

    static constexpr Range SIZE_RANGE{5, 12};            // dot radius
    static constexpr Range BLUR_RANGE{10, 20};           // glow radius in pixels
    static constexpr Range TIMEINTERVAL_RANGE{0.4, 1.4}; // seconds between releases
    static constexpr double DELTA = 25;                  // wobble of each key point
    static constexpr double kLifetime = 14;              // seconds until a dot is removed
    static constexpr double kTravel = 15;                // seconds of the rise

    bool didLoad() const { return didLoad_; }
    std::vector<Color> gradientColors{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};

    // Pins every random draw (tests); the default is seeded from the system.
    void setRandom(AnimationRandom random) { random_ = std::move(random); }

    // Adds one dot: from below the view, or at a random height. Answers the dot's layer,
    // or nothing when the view is narrower than 40 points.
    std::shared_ptr<GradientLayer> releaseDot(bool randomHeight);

protected:
    void draw(const Rect& rect) override;
    void didMoveToWindow() override;

private:
    void releaseLoop();

    Color firstColor_ = Color::white();
    Color secondColor_ = Color::white();
    BezierPath path_; // scratch path for the dot's shape
    AnimationRandom random_;
    bool didLoad_ = false;
    bool releasing_ = false;
};

} // namespace qm
