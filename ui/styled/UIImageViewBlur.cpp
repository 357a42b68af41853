/*
 * Blurs a picture with blurImage at scale 1 and cuts kTrim pixels off every side onto a new
 * picture. It then rounds the corners with kCornerRadius. setBlur stores the radius and swaps the
 * shown image for that result, so each call works on the output of the one before.
 */
#include "ui/styled/UIImageViewBlur.h"

#include "platform/graphics/PictureOperations.h"

namespace qm {

std::optional<Picture> UIImageViewBlur::blurred(const Picture& picture, double r)
{
    cairo_surface_t* source = picture.bitmap();
    // A picture without a bitmap yields nothing.
    if (!source)
        return std::nullopt;
    // Everything here counts in pixels: blur at scale 1, so its corner rounding stays
    // inside the border that the trim removes.
    std::optional<Picture> soft = blurImage(Picture::fromSurface(source, 1.0), r);
    if (!soft)
        return std::nullopt;
    cairo_surface_t* px = soft->bitmap();
    if (!px)
        return std::nullopt;
    // A 200×120 blurred bitmap leaves 180×100 after trimming 10 pixels per side. A bitmap of 20
    // pixels or less in either direction yields nothing.
    double w = cairo_image_surface_get_width(px) - 2 * kTrim;
    double h = cairo_image_surface_get_height(px) - 2 * kTrim;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    Picture cropped = Picture::draw({w, h}, 1, [&](cairo_t* cr) {
        // Drawing the source shifted by −kTrim onto a w×h canvas keeps only its inner part. SOURCE
        // replaces the canvas pixels instead of blending onto them.
        cairo_set_source_surface(cr, px, -kTrim, -kTrim);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    });
    if (cropped.isEmpty())
        return std::nullopt;
    return roundCorners(cropped, kCornerRadius, false);
}

void UIImageViewBlur::setBlur(double r)
{
    blur_ = r;
    if (image().isEmpty())
        return;
    // When blurring yields nothing, the view is left with an empty picture, and later setBlur
    // calls then return early.
    setImage(blurred(image(), r).value_or(Picture()));
}

} // namespace qm
