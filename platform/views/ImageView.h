#pragma once
// A view that shows a picture in its bounds by a content mode. A template picture is
// drawn as a silhouette in the view's tint colour (its alpha kept, its colours dropped).

#include "platform/views/View.h"

namespace qm {

enum class RenderingMode { Original, Template };

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(Picture picture);

    const Picture& image() const { return image_; }
    void setImage(Picture picture);
    ContentMode contentMode() const { return layer().contentMode(); }
    void setContentMode(ContentMode mode) { layer().setContentMode(mode); }
    RenderingMode renderingMode() const { return mode_; }
    void setRenderingMode(RenderingMode mode);

    // The picture's size in points (zero without a picture).
    Size intrinsicSize() const { return image_.size(); }

protected:
    void tintColorDidChange() override { refresh(); }

private:
    void refresh();
    Picture image_;
    RenderingMode mode_ = RenderingMode::Original;
};

// The picture's alpha filled with `color`, same size and scale.
Picture tintedPicture(const Picture& picture, Color color);

} // namespace qm
