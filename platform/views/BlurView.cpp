/*
 * Draws a frosted panel. BackdropLayer reads the pixels already drawn into the window's image
 * surface under its bounds, plus a margin, then pads and blurs them. It paints the blurred picture
 * back clipped to its bounds and fills the style's tint on top. The blur is cached and recomputed
 * only when the source pixels' hash, the region or the sigma changes. BlurView passes its style to
 * the layer, hosts content_ at its full size, and exposes how many blurs have been computed.
 */
#include "platform/views/BlurView.h"

#include "platform/graphics/PictureOperations.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qm {

namespace {

// Backdrop pixels beyond the frame that the blur reads; it also keeps the rounded
// corners of the blurred picture out of sight.
constexpr double kMarginPoints = 10;

class BackdropLayer : public Layer {
public:
    BlurStyle style = BlurStyle::Regular;
    // Counts recomputed blurs. It is mutable because drawing is const.
    mutable uint64_t blurs = 0;

    bool hasContent() const override { return true; }
    void drawContent(cairo_t* cr, const LayerProps& p) const override;

private:
    // Holds the source region in target pixels, the sigma, and the blurred picture. The picture's
    // origin is the region's origin minus the margin.
    struct Cache {
        size_t hash = 0;
        int x = 0, y = 0, w = 0, h = 0;
        double sigma = 0;
        Picture picture;
        int originX = 0, originY = 0;
    };
    mutable Cache cache_;
    bool blurBackdrop(cairo_t* cr, const LayerProps& p) const;
};

void BackdropLayer::drawContent(cairo_t* cr, const LayerProps& p) const
{
    // The tint is drawn even when the blur cannot be made.
    blurBackdrop(cr, p);
    Color t = BlurView::tint(style);
    cairo_save(cr);
    cairo_rectangle(cr, p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height());
    cairo_set_source_rgba(cr, t.r, t.g, t.b, t.a);
    cairo_fill(cr);
    cairo_restore(cr);
}

bool BackdropLayer::blurBackdrop(cairo_t* cr, const LayerProps& p) const
{
    // What lies beneath is what has been drawn into the window's surface so far.
    cairo_surface_t* target = cairo_get_target(cr);
    // Raw pixels are read only from ARGB32 image surfaces. Other targets get the tint alone.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    // Flushing puts pending drawing into the memory that is read below.
    cairo_surface_flush(target);
    double dsx = 1, dsy = 1, dox = 0, doy = 0;
    cairo_surface_get_device_scale(target, &dsx, &dsy);
    cairo_surface_get_device_offset(target, &dox, &doy);
    // Maps user space to device space, then applies the surface's device scale and offset to get a
    // pixel index.
    auto toPixel = [&](double x, double y) {
        cairo_user_to_device(cr, &x, &y);
        return Point{x * dsx + dox, y * dsy + doy};
    };
    const Rect& b = p.bounds;
    // All four corners are mapped, so a rotated or scaled transform still gets a bounding box that
    // covers it.
    Point c[4] = {toPixel(b.minX(), b.minY()), toPixel(b.maxX(), b.minY()), toPixel(b.minX(), b.maxY()),
                  toPixel(b.maxX(), b.maxY())};
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& q : c) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Pixels per point come from the length of the matrix's x axis times the device scale. At a
    // device scale of 2 with an identity matrix this is 2, so margin = ceil(10 × 2) = 20.
    double pxPerPoint = std::hypot(m.xx, m.yx) * dsx;
    if (!(pxPerPoint > 0) || !std::isfinite(pxPerPoint))
        return false;
    int margin = int(std::ceil(kMarginPoints * pxPerPoint));
    const int sw = cairo_image_surface_get_width(target), sh = cairo_image_surface_get_height(target);
    // The region is clamped to the surface. Bounds that lie wholly off the surface give an empty
    // region and no blur.
    int cx0 = std::clamp(int(std::floor(x0)) - margin, 0, sw), cy0 = std::clamp(int(std::floor(y0)) - margin, 0, sh);
    int cx1 = std::clamp(int(std::ceil(x1)) + margin, 0, sw), cy1 = std::clamp(int(std::ceil(y1)) + margin, 0, sh);
    int cw = cx1 - cx0, ch = cy1 - cy0;
    if (cw <= 0 || ch <= 0)
        return false;

    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    // Each row of cw × 4 bytes (four per pixel) is hashed, and the row hashes are folded together.
    size_t hash = 0;
    for (int y = cy0; y < cy1; ++y) {
        std::string_view row(reinterpret_cast<const char*>(data + ptrdiff_t(y) * stride + ptrdiff_t(cx0) * 4),
                             size_t(cw) * 4);
        hash = hash * 1000003u ^ std::hash<std::string_view>{}(row);
    }
    // The sigma is in pixels. For example, Regular (15 points) at 2 pixels per point gives 30.
    double sigma = BlurView::blurRadius(style) * pxPerPoint;
    if (cache_.picture.isEmpty() || cache_.hash != hash || cache_.x != cx0 || cache_.y != cy0 || cache_.w != cw ||
        cache_.h != ch || cache_.sigma != sigma) {
        // Edge pixels repeat outward over the margin the window could not supply, so the
        // window's edges do not darken and the blur's rounded corners stay outside.
        int pw = cw + 2 * margin, ph = ch + 2 * margin;
        cairo_surface_t* padded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        // Wraps the region in place, using the target's stride, so no pixels are copied.
        cairo_surface_t* region = cairo_image_surface_create_for_data(const_cast<unsigned char*>(data) +
                                                                          ptrdiff_t(cy0) * stride + ptrdiff_t(cx0) * 4,
                                                                      CAIRO_FORMAT_ARGB32, cw, ch, stride);
        cairo_t* pc = cairo_create(padded);
        cairo_set_source_surface(pc, region, margin, margin);
        // PAD repeats the edge pixels across the margin. SOURCE copies them without blending with
        // the new surface's transparent pixels.
        cairo_pattern_set_extend(cairo_get_source(pc), CAIRO_EXTEND_PAD);
        cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
        cairo_paint(pc);
        cairo_destroy(pc);
        cairo_surface_destroy(region);
        auto blurred = blurImage(Picture::fromSurface(padded, 1), sigma);
        cairo_surface_destroy(padded);
        if (!blurred)
            return false;
        // The origin is set so that padded pixel (margin, margin) lands on target pixel (cx0,
        // cy0).
        cache_ = {hash, cx0, cy0, cw, ch, sigma, std::move(*blurred), cx0 - margin, cy0 - margin};
        ++blurs;
    }

    cairo_surface_t* img = cache_.picture.bitmap();
    if (!img)
        return false;
    cairo_save(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    // The clip is set while user space still applies, so it stays on the bounds after the matrix
    // is reset.
    cairo_clip(cr);
    // Back to the target's pixels: pixel = device × scale + offset.
    cairo_identity_matrix(cr);
    cairo_scale(cr, 1 / dsx, 1 / dsy);
    cairo_translate(cr, -dox, -doy);
    cairo_set_source_surface(cr, img, cache_.originX, cache_.originY);
    // SOURCE replaces the pixels inside the clip rather than blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

} // namespace

// Clipping keeps content_ and the blurred picture within the frame.
BlurView::BlurView(BlurStyle style) : View(std::make_shared<BackdropLayer>()), style_(style), content_(std::make_shared<View>())
{
    static_cast<BackdropLayer&>(layer()).style = style;
    setClipsToBounds(true);
    addSubview(content_);
}

BlurView::BlurView(BlurStyle style, const Rect& frame) : BlurView(style) { setFrame(frame); }

void BlurView::setStyle(BlurStyle style)
{
    style_ = style;
    static_cast<BackdropLayer&>(layer()).style = style;
    layer().setNeedsDisplay();
}

// The radius is in points: 20 for Prominent and 15 for every other style.
double BlurView::blurRadius(BlurStyle style) { return style == BlurStyle::Prominent ? 20 : 15; }

Color BlurView::tint(BlurStyle style)
{
    return style == BlurStyle::Prominent ? Color::white(1, 0.45) : Color::white(1, 0.2);
}

uint64_t BlurView::blursComputed() const { return static_cast<BackdropLayer&>(layer()).blurs; }

// content_ always fills the view's bounds.
void BlurView::layoutSubviews() { content_->setFrame(bounds()); }

} // namespace qm
