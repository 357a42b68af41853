#pragma once
// The edit screen's picture area. It places the picture's scroll view centred, at the
// picture's aspect ratio and as large as the margins allow, with the zoomed content filling
// the scroll view at zoom 1, and spreads the overlay (the brush) over the whole area.
// The views it places belong to the screen; it holds them weakly.

#include "platform/views/ScrollView.h"

#include <functional>
#include <memory>

namespace qm {

class EditGallery : public View {
public:
    static constexpr double kVerticalMargin = 76;
    static constexpr double kSideMargin = 40;

    EditGallery();

    // Starts placing the views for a picture of `pictureSize` points.
    void arrange(std::weak_ptr<ScrollView> scroll, std::weak_ptr<View> content, std::weak_ptr<View> overlay,
                 Size pictureSize);
    // Runs after each layout pass that placed them.
    std::function<void()> didLayout;

    // The scroll view's frame in `area` for a picture of `picture` points.
    static Rect fittedFrame(const Rect& area, Size picture);

protected:
    void layoutSubviews() override;

private:
    std::weak_ptr<ScrollView> scroll_;
    std::weak_ptr<View> content_;
    std::weak_ptr<View> overlay_;
    Size pictureSize_;
};

} // namespace qm
