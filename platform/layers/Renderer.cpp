/*
 * Draws a layer tree into a cairo context. drawLayer skips layers outside the clip, applies the
 * layer's transform and wraps translucent or masked layers in a group; drawShadow and drawBody
 * then paint into that group. drawBody paints the background, contents picture, own content,
 * sublayers and border, recursing through drawLayer for each sublayer. A per-layer Cache, created
 * on first use by cacheOf, keeps a blurred shadow mask, a resampled contents copy and a rasterised
 * own-content surface, and rebuilds each only when the values it was made from change. begin gives
 * every pass a rising stamp that drawLayer writes on each layer it draws.
 */
#include "platform/layers/Renderer.h"

#include "platform/layers/CornerPath.h"
#include "platform/layers/LayerExtent.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Upper bound for deviceScale, so cached surfaces never exceed 4 pixels per point: a
// 100-point-wide content cache under a matrix scaling by 8 is still made 400 pixels wide.
constexpr double kMaxCacheScale = 4.0;
// A scaled copy of a layer's picture is kept up to this many device pixels.
constexpr double kMaxScaledContentPixels = 16e6;

// Replaces the current path with the layer's bounds outline, rounded when cornerRadius is
// positive; callers then fill, clip or stroke it.
void roundedBoundsPath(cairo_t* cr, const LayerProps& p)
{
    cairo_new_path(cr);
    if (p.cornerRadius > 0)
        cornerPath(p.bounds, p.cornerRadius, p.continuousCorners).addTo(cr);
    else
        cairo_rectangle(cr, p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height());
}

// Uses the square root of the absolute determinant of the current matrix, which is the scale of
// areas and ignores rotation. A matrix scaling x by 2 and y by 8 gives sqrt(16) = 4. The clamp
// keeps a degenerate matrix from giving a zero-sized cache and caps resolution at kMaxCacheScale.
double deviceScale(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double det = std::abs(m.xx * m.yy - m.xy * m.yx);
    return std::clamp(std::sqrt(det), 0.01, kMaxCacheScale);
}

// The clip's bounding box in current user space, turned from corner coordinates into origin and
// size.
Rect clipExtents(cairo_t* cr)
{
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Multiplies the current matrix by t instead of replacing it, so a layer's transform composes with
// those of its ancestors.
void setMatrix(cairo_t* cr, const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

// Move-only owner of one cairo surface reference; declaring the move constructor removes the
// implicit copies. Move assignment swaps, so the old surface is released when the moved-from
// object is destroyed.
struct Surface {
    cairo_surface_t* s = nullptr;
    Surface() = default;
    explicit Surface(cairo_surface_t* s) : s(s) {}
    Surface(Surface&& o) noexcept : s(std::exchange(o.s, nullptr)) {}
    Surface& operator=(Surface&& o) noexcept
    {
        std::swap(s, o.s);
        return *this;
    }
    ~Surface()
    {
        if (s)
            cairo_surface_destroy(s);
    }
};

// What the renderer keeps per layer between frames.
struct Cache final : Layer::RenderCache {
    // Blurred shadow mask, in points at `origin`, `scale` pixels per point.
    Surface shadow;
    // Top-left corner of the padded shadow area in the layer's bounds space; the mask is painted
    // there plus shadowOffset.
    Point shadowOrigin;
    double shadowScale = 0;
    // Starts at -1 so that a freshly created cache never matches a non-negative radius.
    double shadowRadius = -1;
    // Path the mask was cut from, or null when the mask came from the layer's own drawing.
    PathRef shadowPath;
    // The layer's contentVersion when the mask was built; checked only for masks cut from the
    // layer's drawing.
    uint64_t shadowVersion = 0;
    // Only the size of the bounds is compared when deciding whether the mask still fits.
    Size shadowBoundsSize;

    // The contents picture resampled to the device pixels it covers.
    Surface scaled;
    // Source of the resampled copy, compared with isSameAs against the picture being drawn.
    Picture scaledPicture;
    int scaledWidth = 0, scaledHeight = 0;
    // The size asked for last frame; a copy is made only when a size is asked for twice.
    Picture askedPicture;
    int askedWidth = 0, askedHeight = 0;

    // The layer's own drawing (text).
    Surface content;
    // contentScale, contentVersion, contentColor and contentBounds are the key for `content`; a
    // change in any of them redraws it.
    double contentScale = 0;
    uint64_t contentVersion = 0;
    Color contentColor;
    Rect contentBounds;
};

// Creates the cache on first use and sets it even through a const Layer. The downcast relies on
// renderCache only ever holding a Cache.
Cache& cacheOf(const Layer& layer)
{
    if (!layer.renderCache)
        layer.renderCache = std::make_unique<Cache>();
    return static_cast<Cache&>(*layer.renderCache);
}

// Sizes of three boxes whose repeated blur approximates a Gaussian of sigma.
std::vector<int> boxesFor(double sigma)
{
    const int n = 3;
    // Worked for sigma 2: wIdeal = sqrt(12·4/3 + 1) ≈ 4.12, so wl = 4, then 3 once made odd, and
    // wu = 5. mIdeal = (48 − 27 − 36 − 9)/(−16) = 1.5, which rounds to 2, giving boxes {3, 3, 5}.
    double wIdeal = std::sqrt((12 * sigma * sigma / n) + 1);
    int wl = int(std::floor(wIdeal));
    // Box widths must be odd so that each window is centred on its pixel.
    if (wl % 2 == 0)
        wl--;
    int wu = wl + 2;
    // m is how many of the three boxes use the smaller width so that the summed variances come
    // close to sigma².
    double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    int m = int(std::round(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i)
        sizes.push_back(i < m ? wl : wu);
    return sizes;
}

// Sliding-window average over `count` samples spaced `stride` bytes apart. The cost does not
// depend on the radius. src and dst must be distinct buffers, because samples ahead of the output
// position are read after earlier outputs are written. Example with radius 1 over {0, 255, 0}: the
// starting sum is 255, so the first output is (255 + 1)/3 = 85.
void boxBlurLine(const uint8_t* src, uint8_t* dst, int count, int stride, int radius)
{
    // A radius of 0 is a box one pixel wide, so the line is copied unchanged.
    if (radius <= 0) {
        for (int i = 0; i < count; ++i)
            dst[i * stride] = src[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    int sum = 0;
    // Pixels beyond the edge count as transparent.
    for (int i = 0; i <= radius && i < count; ++i)
        sum += src[i * stride];
    for (int i = 0; i < count; ++i) {
        // Adding window/2 rounds the average to the nearest value instead of truncating it.
        dst[i * stride] = uint8_t((sum + window / 2) / window);
        // Moves the window one sample: the sample entering on the right is added and the one
        // leaving on the left is removed.
        int add = i + radius + 1, sub = i - radius;
        if (add < count)
            sum += src[add * stride];
        if (sub >= 0)
            sum -= src[sub * stride];
    }
}

} // namespace

// Expects a one-byte-per-pixel A8 surface. Each box runs a horizontal pass from the surface into
// tmp and a vertical pass from tmp back into the surface. Rows are `stride` bytes apart, and only
// the first w bytes of each row are touched.
void blurAlphaSurface(cairo_surface_t* surface, double sigma)
{
    // A sigma below 0.3 pixels changes nothing visible, so the surface is left as it is.
    if (sigma < 0.3)
        return;
    // flush before touching the pixels directly, and mark_dirty afterwards so cairo rereads them.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> tmp(size_t(stride) * size_t(h));
    for (int box : boxesFor(sigma)) {
        // A box of width 5 has radius 2.
        int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxBlurLine(data + y * stride, tmp.data() + y * stride, w, 1, r);
        for (int x = 0; x < w; ++x)
            boxBlurLine(tmp.data() + x, data + x, h, stride, r);
    }
    cairo_surface_mark_dirty(surface);
}

// The counter is static, so stamps rise across every Renderer and each pass gets a stamp larger
// than any before it.
void Renderer::begin()
{
    static uint64_t lastStamp = 0; // main thread only, like the layers
    frameStamp_ = ++lastStamp;
}

void Renderer::render(const Layer& root, cairo_t* cr)
{
    begin();
    drawLayer(cr, root, true);
}

void Renderer::renderContents(const Layer& layer, cairo_t* cr)
{
    begin();
    drawLayer(cr, layer, false);
}

// Pixel size is rounded up and is at least 1: bounds 10.2 × 5 at scale 2 give a 21 × 10 surface.
// The scale and translation map the bounds origin to pixel (0, 0).
cairo_surface_t* Renderer::renderToSurface(const Layer& layer, double scale)
{
    LayerProps p = layer.presentation();
    int w = std::max(1, int(std::ceil(p.bounds.width() * scale)));
    int h = std::max(1, int(std::ceil(p.bounds.height() * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -p.bounds.x(), -p.bounds.y());
    begin();
    drawLayer(cr, layer, false);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    // Set only once drawing is done, so that anything using the surface treats its pixels as
    // `scale` per point.
    cairo_surface_set_device_scale(s, scale, scale);
    return s;
}

// Resets the device scale to 1, passes the scale and the point size to fromSurface separately, and
// then drops the reference renderToSurface returned.
Picture Renderer::renderToPicture(const Layer& layer, double scale)
{
    cairo_surface_t* s = renderToSurface(layer, scale);
    LayerProps p = layer.presentation();
    cairo_surface_set_device_scale(s, 1, 1);
    Picture picture = Picture::fromSurface(s, scale, p.bounds.size);
    cairo_surface_destroy(s);
    return picture;
}

void Renderer::drawLayer(cairo_t* cr, const Layer& layer, bool applyOwnTransform)
{
    const LayerProps p = layer.presentation();
    // A hidden or fully transparent layer skips its shadow and all its sublayers too.
    if (p.hidden || p.opacity <= 0.001)
        return;
    cairo_save(cr);
    if (applyOwnTransform)
        setMatrix(cr, p.toSuperlayer());

    // Skip what lies outside the clip. Small unclipped subtrees (a card with its picture
    // and caption) are measured; big ones are always walked.
    int budget = 32;
    // visualExtent spends the budget while measuring. When it is left negative the extent is not
    // trusted, and the layer is neither culled nor clipped for its group.
    Rect extent = visualExtent(layer, p, budget);
    // The one-point margin keeps antialiased edges from being culled.
    if (budget >= 0 && !extent.insetBy(-1, -1).intersects(clipExtents(cr))) {
        stats_.layersCulled++;
        cairo_restore(cr);
        return;
    }
    stats_.layersDrawn++;
    // Only layers that are actually drawn get this pass's stamp.
    layer.drawnStamp = frameStamp_;

    // Opacity is applied to the flattened result, so overlapping sublayers of a translucent layer
    // do not show through one another.
    const bool group = p.opacity < 0.999 || layer.mask();
    if (group) {
        // A group surface is as big as the clip: bound it by what the layer can paint,
        // or every small masked or translucent layer clears a whole window's worth.
        if (budget >= 0) {
            Rect r = extent.insetBy(-1, -1);
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
        }
        cairo_push_group(cr);
    }
    if (p.shadowOpacity > 0 && p.shadowColor.a > 0)
        drawShadow(cr, layer, p);
    drawBody(cr, layer, p);
    if (group) {
        // With a mask, the mask layer is drawn with its own transform into a second group. The
        // body is then painted through that group's alpha into a third group. The result is one
        // pattern, composited below with the layer's opacity.
        cairo_pattern_t* body = cairo_pop_group(cr);
        if (layer.mask()) {
            cairo_push_group(cr);
            drawLayer(cr, *layer.mask(), true);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_source(cr, body);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(body);
            body = cairo_pop_group(cr);
        }
        cairo_set_source(cr, body);
        cairo_paint_with_alpha(cr, std::clamp(p.opacity, 0.0, 1.0));
        cairo_pattern_destroy(body);
    }
    cairo_restore(cr);
}

// The order is background, clip to the rounded bounds, contents picture, own content, sublayers,
// end of clip, then border. Because of this order the border is never clipped and sits above the
// sublayers.
void Renderer::drawBody(cairo_t* cr, const Layer& layer, const LayerProps& p)
{
    if (p.backgroundColor && p.backgroundColor->a > 0) {
        const Color& c = *p.backgroundColor;
        roundedBoundsPath(cr, p);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_fill(cr);
    }
    const bool clip = p.masksToBounds;
    if (clip) {
        cairo_save(cr);
        roundedBoundsPath(cr, p);
        cairo_clip(cr);
    }
    if (!layer.contents().isEmpty()) {
        const Picture& picture = layer.contents();
        cairo_surface_t* s = picture.bitmap();
        // sw and sh are the picture's pixels and pt is its size in points; a picture with no point
        // size is taken as one point per pixel.
        double sw = picture.pixelWidth(), sh = picture.pixelHeight();
        Size pt = picture.size();
        if (pt.isEmpty())
            pt = {sw, sh};
        const Rect& b = p.bounds;
        Rect dst = b;
        switch (layer.contentMode()) {
        case ContentMode::ScaleToFill:
            break;
        case ContentMode::AspectFit:
        case ContentMode::AspectFill: {
            // With bounds 200 × 100 and a 100 × 100 picture, fx = 2 and fy = 1. AspectFit uses 1
            // and gives a 100 × 100 square at x 50. AspectFill uses 2 and gives 200 × 200 at y
            // −50, which reaches past the bounds unless masksToBounds clips it.
            double fx = b.width() / pt.width, fy = b.height() / pt.height;
            double f = layer.contentMode() == ContentMode::AspectFit ? std::min(fx, fy) : std::max(fx, fy);
            Size d{pt.width * f, pt.height * f};
            dst = {b.midX() - d.width / 2, b.midY() - d.height / 2, d.width, d.height};
            break;
        }
        case ContentMode::Center:
            // Center keeps the picture's own point size, centred in the bounds.
            dst = {b.midX() - pt.width / 2, b.midY() - pt.height / 2, pt.width, pt.height};
            break;
        }
        // This clip and the restore below run under the same condition, so save and restore stay
        // paired. The clip also keeps the padded edge from spreading outside dst.
        if (s && sw > 0 && sh > 0 && !dst.isEmpty()) {
            cairo_save(cr);
            cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
            cairo_clip(cr);
        }
        // The cached device-size copy is tried first; only if it declines is the picture scaled
        // here so that its pixels span dst.
        if (s && sw > 0 && sh > 0 && !dst.isEmpty() && !drawScaledCopy(cr, layer, picture, dst)) {
            cairo_translate(cr, dst.x(), dst.y());
            cairo_scale(cr, dst.width() / sw, dst.height() / sh);
            cairo_set_source_surface(cr, s, 0, 0);
            // Strong reductions need the area filter; otherwise bilinear looks the same
            // and costs far less.
            double reduction = std::min(dst.width() * deviceScale(cr) / sw, dst.height() * deviceScale(cr) / sh);
            cairo_pattern_set_filter(cairo_get_source(cr), reduction < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
            // PAD repeats the edge pixels, so filtering does not fade the picture's border toward
            // transparent.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
        }
        if (s && sw > 0 && sh > 0 && !dst.isEmpty())
            cairo_restore(cr);
    }
    // Own content goes above the contents picture and below the sublayers.
    if (layer.hasContent())
        drawOwnContent(cr, layer, p);
    for (auto& sub : layer.sublayers())
        drawLayer(cr, *sub, true);
    if (clip)
        cairo_restore(cr);
    if (p.borderWidth > 0 && p.borderColor.a > 0) {
        // The border lies inside the bounds, above the sublayers.
        LayerProps inner = p;
        double w = p.borderWidth;
        inner.bounds = p.bounds.insetBy(w / 2, w / 2);
        inner.cornerRadius = std::max(0.0, p.cornerRadius - w / 2);
        roundedBoundsPath(cr, inner);
        cairo_set_line_width(cr, w);
        cairo_set_source_rgba(cr, p.borderColor.r, p.borderColor.g, p.borderColor.b, p.borderColor.a);
        cairo_stroke(cr);
    }
}

// Works only for a plain scale and offset to device pixels. The picture is resampled once to the
// exact pixel size of dst, after that size has been asked for on two frames in a row. The copy is
// then placed on whole pixels and drawn with nearest filtering.
bool Renderer::drawScaledCopy(cairo_t* cr, const Layer& layer, const Picture& picture, const Rect& dst)
{
    // Only where points map to device pixels by a plain scale and offset.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double dsx = 1, dsy = 1;
    // A group target with its own device scale would rescale the copy, so the current matrix alone
    // must map points to pixels.
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &dsx, &dsy);
    // Rotation, skew, flips and device scaling all fall back to direct drawing.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || dsx != 1 || dsy != 1)
        return false;
    const int sw = picture.pixelWidth(), sh = picture.pixelHeight();
    // For example, dst 100 × 50 points at xx = yy = 1.5 gives 150 × 75 pixels; if the picture is
    // already 150 × 75 pixels, it is drawn directly.
    const double w = dst.width() * m.xx, h = dst.height() * m.yy;
    const int pw = int(std::lround(w)), ph = int(std::lround(h));
    // Unscaled pictures draw fast as they are.
    if (pw < 1 || ph < 1 || (pw == sw && ph == sh) || double(pw) * ph > kMaxScaledContentPixels)
        return false;
    Cache& cache = cacheOf(layer);
    // The copy can be reused only for the same picture at the same pixel size.
    const bool kept = cache.scaled.s && cache.scaledPicture.isSameAs(picture) && cache.scaledWidth == pw
        && cache.scaledHeight == ph;
    if (!kept) {
        // A size that changes every frame (a pinch, a zoom animation) is drawn directly.
        const bool steady = cache.askedPicture.isSameAs(picture) && cache.askedWidth == pw && cache.askedHeight == ph;
        cache.askedPicture = picture;
        cache.askedWidth = pw;
        cache.askedHeight = ph;
        // On the first frame at a new size, the size is only remembered and the picture is drawn
        // directly.
        if (!steady)
            return false;
        Surface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
        cairo_t* c = cairo_create(copy.s);
        cairo_scale(c, double(pw) / sw, double(ph) / sh);
        cairo_set_source_surface(c, picture.bitmap(), 0, 0);
        const double reduction = std::min(double(pw) / sw, double(ph) / sh);
        cairo_pattern_set_filter(cairo_get_source(c), reduction < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        // SOURCE replaces the new surface's pixels, alpha included, instead of blending onto them.
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        cache.scaled = std::move(copy);
        cache.scaledPicture = picture;
        cache.scaledWidth = pw;
        cache.scaledHeight = ph;
        // Clears the pending request, since the copy now fulfils it.
        cache.askedPicture = Picture();
        stats_.scaledCopiesMade++;
    }
    // Placed on whole device pixels, so the copy is drawn without resampling.
    const double x = std::round(m.xx * dst.x() + m.x0), y = std::round(m.yy * dst.y() + m.y0);
    cairo_save(cr);
    // The identity matrix makes one unit one device pixel, so the copy maps one-to-one.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, cache.scaled.s, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    // Counts only frames that reused an existing copy; a copy made this frame is not counted.
    stats_.scaledCopyHits += kept;
    return true;
}

// Layers that do not cache, and layers that are animating, draw straight into cr every frame.
// Otherwise the drawing is rasterised at device scale into a surface that covers the bounds. That
// surface is repainted at the bounds origin until the scale, contentVersion, bounds or foreground
// colour changes.
void Renderer::drawOwnContent(cairo_t* cr, const Layer& layer, const LayerProps& p)
{
    if (!layer.cachesContent() || layer.hasAnimations()) {
        layer.drawContent(cr, p);
        return;
    }
    // Keep the drawing in a surface at device resolution while the layer is unchanged.
    Cache& cache = cacheOf(layer);
    const double scale = deviceScale(cr);
    if (!cache.content.s || cache.contentScale != scale || cache.contentVersion != layer.contentVersion()
        || cache.contentBounds != p.bounds || cache.contentColor != p.foregroundColor) {
        // Bounds of 40.5 × 20 points at scale 2 give an 81 × 40 pixel surface.
        int w = std::max(1, int(std::ceil(p.bounds.width() * scale)));
        int h = std::max(1, int(std::ceil(p.bounds.height() * scale)));
        Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        cairo_t* c = cairo_create(s.s);
        cairo_scale(c, scale, scale);
        cairo_translate(c, -p.bounds.x(), -p.bounds.y());
        layer.drawContent(c, p);
        cairo_destroy(c);
        cairo_surface_set_device_scale(s.s, scale, scale);
        cache.content = std::move(s);
        cache.contentScale = scale;
        cache.contentVersion = layer.contentVersion();
        cache.contentBounds = p.bounds;
        cache.contentColor = p.foregroundColor;
    } else {
        stats_.contentCacheHits++;
    }
    cairo_set_source_surface(cr, cache.content.s, p.bounds.x(), p.bounds.y());
    cairo_paint(cr);
}

// Builds a blurred A8 mask of the layer's shape and keeps it, then paints the shadow colour
// through it, moved by shadowOffset. A shadowPath gives the shape directly. Otherwise the shape is
// the layer's own drawing, which is why contentVersion, bounds size and animations also decide
// when the mask is rebuilt.
void Renderer::drawShadow(cairo_t* cr, const Layer& layer, const LayerProps& p)
{
    Cache& cache = cacheOf(layer);
    const double scale = deviceScale(cr);
    const bool fromPath = p.shadowPath != nullptr;
    bool valid = cache.shadow.s && cache.shadowScale == scale && cache.shadowRadius == p.shadowRadius;
    if (valid && fromPath)
        valid = cache.shadowPath == p.shadowPath || (cache.shadowPath && *cache.shadowPath == *p.shadowPath);
    if (valid && !fromPath) {
        // The shape comes from the layer's own drawing; animations beneath it change it.
        bool animating = layer.hasAnimations();
        for (auto& s : layer.sublayers())
            animating = animating || s->hasAnimations();
        valid = !animating && cache.shadowPath == nullptr && cache.shadowVersion == layer.contentVersion()
            && cache.shadowBoundsSize == p.bounds.size;
    }
    if (!valid) {
        Rect shape = fromPath ? p.shadowPath->bounds() : p.bounds;
        // Without masksToBounds, the sublayers' frames widen the shape, because they can paint
        // outside the bounds.
        if (!fromPath && !p.masksToBounds)
            for (auto& s : layer.sublayers())
                shape = shape.united(s->presentation().frame());
        // The radius is in points and the blur works in pixels: radius 3 at scale 2 blurs with
        // sigma 6.
        const double sigma = p.shadowRadius * scale;
        // Leaves room for the blur to spread: radius 4 gives ceil(3·4 + 2) = 14 points on each
        // side.
        const double pad = std::ceil(3 * p.shadowRadius + 2);
        Rect area = shape.insetBy(-pad, -pad);
        int w = std::max(1, int(std::ceil(area.width() * scale)));
        int h = std::max(1, int(std::ceil(area.height() * scale)));
        if (double(w) * h > 64e6) // refuse absurd shadows rather than exhaust memory
            return;
        // A8 keeps only coverage, so whatever drawBody paints into it, in any colour, becomes the
        // shape of the shadow.
        Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
        cairo_t* c = cairo_create(s.s);
        cairo_scale(c, scale, scale);
        cairo_translate(c, -area.x(), -area.y());
        if (fromPath) {
            p.shadowPath->addTo(c);
            cairo_set_source_rgba(c, 0, 0, 0, 1);
            cairo_fill(c);
        } else {
            drawBody(c, layer, p);
        }
        cairo_destroy(c);
        blurAlphaSurface(s.s, sigma);
        // With the device scale set, the pixel mask is painted back at its size in points.
        cairo_surface_set_device_scale(s.s, scale, scale);
        cache.shadow = std::move(s);
        cache.shadowOrigin = area.origin;
        cache.shadowScale = scale;
        cache.shadowRadius = p.shadowRadius;
        cache.shadowPath = p.shadowPath;
        cache.shadowVersion = layer.contentVersion();
        cache.shadowBoundsSize = p.bounds.size;
        stats_.shadowsBlurred++;
    }
    const Color& c = p.shadowColor;
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * std::clamp(p.shadowOpacity, 0.0, 1.0));
    // The mask's alpha scales the shadow colour, whose alpha has already been multiplied by the
    // clamped shadowOpacity.
    cairo_mask_surface(cr, cache.shadow.s, cache.shadowOrigin.x + p.shadowOffset.width,
                       cache.shadowOrigin.y + p.shadowOffset.height);
    cairo_restore(cr);
}

} // namespace qm
