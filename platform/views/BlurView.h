#pragma once
// A frosted pane: shows a Gaussian-blurred copy of whatever the window has drawn beneath
// its frame, washed with the material's tint, with a content view on top. The blur is
// kept and reused while the pixels beneath stay the same.

#include "platform/views/View.h"

namespace qm {

enum class BlurStyle { Regular, Prominent };

class BlurView : public View {
public:
    explicit BlurView(BlurStyle style = BlurStyle::Regular);
    BlurView(BlurStyle style, const Rect& frame);

    BlurStyle style() const { return style_; }
    void setStyle(BlurStyle style);
    // Subviews go here; it fills the blur view.
    const std::shared_ptr<View>& contentView() const { return content_; }

    // Standard deviation of the blur in points, and the wash over it.
    static double blurRadius(BlurStyle style);
    static Color tint(BlurStyle style);

    // How many times the backdrop was blurred (a render with the same pixels beneath
    // reuses the last one).
    uint64_t blursComputed() const;

protected:
    void layoutSubviews() override;

private:
    BlurStyle style_;
    std::shared_ptr<View> content_;
};

} // namespace qm
