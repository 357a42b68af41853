#pragma once
// A field of single monospaced characters that pop up on a grid of rows, blink, jump
// left, up or down, and vanish; painted with a gradient or a dim white. Starts itself
// on its first drawing; pauses while out of a window and ends when released.

#include "ui/anims/AnimationRandom.h"
#include "ui/anims/HijackLabel.h"

#include <memory>
#include <vector>

namespace qm {

class HijackAnimation : public View {
public:
    HijackAnimation();
    explicit HijackAnimation(const Rect& frame);

    // --- inspectable ---
    // Tick period in hundredths of a second.
    int interval = 30;
    Color firstColor() const { return firstColor_; }
    void setFirstColor(Color c);
    Color secondColor() const { return secondColor_; }
    void setSecondColor(Color c);
    // Gradient direction of new labels, in percent.
    Point startPoint{0, 25};
    Point endPoint{100, 50};

    std::vector<Color> gradientColors{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0)};
    const std::shared_ptr<View> hijackView = std::make_shared<View>();
    // Labels placed by the spawn step and not yet removed or replaced by a moved copy.
    std::vector<std::shared_ptr<HijackLabel>> hijackLabels;
    bool didLoad() const { return didLoad_; }

    // Pins every random draw (tests); the default is seeded from the system.
    void setRandom(AnimationRandom random) { random_ = std::move(random); }

    // --- the steps, driven by the animation itself; public for hosts and tests ---
    enum class SpawnResult { Placed, Collided, NoRoom };
    // Places one new label. A collision runs a tick at once, which starts a chain.
    SpawnResult spawn();
    // One step of a tick chain (a call from outside starts one): waits while more than 30 labels are listed, else spawns
    // and schedules the next step.
    void tick();
    // The label's life: after 1 to 1.5 s it is removed, or (one character, one time in
    // three) moves.
    void beginLife(const std::shared_ptr<HijackLabel>& label);
    void move(const std::shared_ptr<HijackLabel>& label);
    // Takes the label out of the list (when listed) and out of its view.
    void remove(HijackLabel& label);

    // Spawns in a row that collide before a chain gives up until its next tick.
    static constexpr int kMaxImmediateRetries = 64;
    static constexpr size_t kMaxLabels = 30;
    static constexpr double kRowHeight = 26;

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    SpawnResult spawnOnce();
    void scheduleTick();
    std::shared_ptr<HijackLabel> makeLabel(Point origin, const std::vector<Color>& colors,
                                           const std::optional<std::string>& text) const;

    Color firstColor_ = Color::white();
    Color secondColor_ = Color::white();
    AnimationRandom random_;
    bool didLoad_ = false;
    int pausedChains_ = 0; // chains that stopped while out of a window
};

} // namespace qm
