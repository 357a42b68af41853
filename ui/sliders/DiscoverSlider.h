#pragma once
// The pop-over slider of the settings screen: a rounded box with a title and a gradient
// slider above a settings row, with a small arrow pointing at the row. It closes on the
// first touch outside the box (a touch on its own row is swallowed).

#include "platform/views/View.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class BlurView;
class ImageView;
class Label;
class SliderGradient;

class DiscoverSlider : public View {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kMaxWidth = 330;
    static constexpr double kMargin = 20;       // from the host's edges, and into the row
    static constexpr double kArrowWidth = 37;
    static constexpr double kArrowHeight = 10;
    static constexpr double kLabelInset = 12;
    static constexpr double kSliderInset = 17;
    static constexpr double kSliderHeight = 46;

    DiscoverSlider();
    ~DiscoverSlider() override;

    bool didLoad() const { return didLoad_; }
    // The row the pop-over points at; weak.
    std::weak_ptr<View> view;
    // Kept with the pop-over, not shown.
    const std::shared_ptr<BlurView> visual;
    const std::shared_ptr<View> box = std::make_shared<View>();
    const std::shared_ptr<ImageView> arrow;
    const std::shared_ptr<Label> label;
    // Called once when the pop-over closes.
    std::function<void()> onDismiss;
    const std::shared_ptr<SliderGradient> slider;

    // Builds the box around `title` and opens it, once; without an owning screen for the
    // row it stays unplaced.
    void setUp(const std::string& title);
    // Shrinks towards the bottom-left corner and fades out.
    void collapse();
    bool isClosing() const { return closing_; }
    // Whether it found an owning screen and placed itself.
    bool isPlaced() const { return placed_; }

    // Escape closes it without a choice, as a touch outside does.
    bool performKeyCommand(const KeyChord& chord) override;
    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;

protected:
    void layoutSubviews() override;

private:
    void place();
    void startClosing();
    double width_ = kMaxWidth;
    bool didLoad_ = false;
    bool placed_ = false;
    bool closing_ = false;
};

// Opens a slider pop-over in `host` over `source` and answers its slider, for the caller
// to configure (value, stops, label, delegate).
std::shared_ptr<SliderGradient> showSliderPopover(const std::shared_ptr<View>& source, const std::string& title,
                                                  std::function<void()> onDismiss, View& host);

} // namespace qm
