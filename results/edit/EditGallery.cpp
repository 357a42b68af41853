/*
 * Places the edit screen's picture. arrange stores weak handles to the scroll view, its zoomed
 * content and the brush overlay, along with the picture's size, and then asks for layout. Each
 * layout pass spreads the overlay over the whole area and fits the scroll view to the picture with
 * fittedFrame. Only a change of fitted size resets the zoom, the content frames and the offset; a
 * frame of the same size is just recentred. didLayout then runs so the screen can follow the new
 * placement.
 */
#include "results/edit/EditGallery.h"

#include <algorithm>

namespace qm {

EditGallery::EditGallery()
{
    setRestorationIdentifier("gallery");
    // A zoomed picture stays inside the area between the bars.
    setClipsToBounds(true);
}

void EditGallery::arrange(std::weak_ptr<ScrollView> scroll, std::weak_ptr<View> content, std::weak_ptr<View> overlay,
                          Size pictureSize)
{
    scroll_ = std::move(scroll);
    content_ = std::move(content);
    overlay_ = std::move(overlay);
    pictureSize_ = pictureSize;
    setNeedsLayout();
}

// Fits by height first, then shrinks to the width limit if the result is too wide. Example: for an
// area of 400×600 and a picture of 1000×500, maxWidth is 320, maxHeight is 448 and aspect is 2.
// Width 896 exceeds 320, so the result is 320×160, centred. An empty picture or an area with no
// room left after the margins gives a zero-size rect at the area's centre.
Rect EditGallery::fittedFrame(const Rect& area, Size picture)
{
    const double maxWidth = std::max(0.0, area.width() - 2 * kSideMargin);
    const double maxHeight = std::max(0.0, area.height() - 2 * kVerticalMargin);
    if (picture.isEmpty() || maxWidth <= 0 || maxHeight <= 0)
        return {area.midX(), area.midY(), 0, 0};
    const double aspect = picture.width / picture.height;
    double height = maxHeight;
    double width = height * aspect;
    if (width > maxWidth) {
        width = maxWidth;
        height = width / aspect;
    }
    return {area.midX() - width / 2, area.midY() - height / 2, width, height};
}

void EditGallery::layoutSubviews()
{
    auto overlay = overlay_.lock();
    auto scroll = scroll_.lock();
    auto content = content_.lock();
    if (!overlay && !scroll)
        return;
    View::performWithoutAnimation([&] {
        if (overlay)
            overlay->setFrame(bounds());
        if (!scroll || !content || pictureSize_.isEmpty())
            return;
        const Rect fit = fittedFrame(bounds(), pictureSize_);
        if (scroll->bounds().size != fit.size) {
            // A new size starts over at zoom 1, the content filling the scroll view.
            if (scroll->zoomScale() != 1)
                scroll->setZoomScale(1, false);
            scroll->setFrame(fit);
            content->setTransform(AffineTransform::identity());
            content->setFrame({0, 0, fit.width(), fit.height()});
            // Every child of the content takes the content's full bounds, so layers stacked over
            // the picture stay aligned with it.
            for (const auto& child : content->subviews())
                child->setFrame(content->bounds());
            scroll->setContentSize(fit.size);
            scroll->setContentOffset({0, 0});
        } else if (scroll->center() != fit.center()) {
            scroll->setCenter(fit.center());
        }
    });
    if (didLayout)
        didLayout();
}

} // namespace qm
