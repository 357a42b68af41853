/*
 * Shows a picture through the view's layer and, in template mode, swaps in a copy that keeps only
 * the picture's alpha painted in the tint colour. Every change to the picture, the mode or the
 * tint goes through refresh, which rebuilds the layer contents from scratch.
 */
#include "platform/views/ImageView.h"

#include <cairo.h>

namespace qm {

Picture tintedPicture(const Picture& picture, Color color)
{
    cairo_surface_t* src = picture.bitmap();
    if (!src)
        return {};
    return Picture::draw(picture.size(), picture.scale(), [&](cairo_t* cr) {
        Size s = picture.size();
        // The context works in points while the mask surface is in pixels. Scaling by points per
        // pixel makes the mask cover the whole picture: a 20 pt picture of 40 px gives a scale of
        // 0.5.
        cairo_scale(cr, s.width / picture.pixelWidth(), s.height / picture.pixelHeight());
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
        cairo_mask_surface(cr, src, 0, 0);
    });
}

ImageView::ImageView() { layer().setContentMode(ContentMode::ScaleToFill); }

ImageView::ImageView(const Rect& frame) : ImageView() { setFrame(frame); }

ImageView::ImageView(Picture picture) : ImageView()
{
    Size s = picture.size();
    setFrame({0, 0, s.width, s.height});
    setImage(std::move(picture));
}

void ImageView::setImage(Picture picture)
{
    image_ = std::move(picture);
    refresh();
}

void ImageView::setRenderingMode(RenderingMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    refresh();
}

void ImageView::refresh()
{
    layer().setContents(mode_ == RenderingMode::Template && !image_.isEmpty() ? tintedPicture(image_, tintColor())
                                                                               : image_);
}

} // namespace qm
