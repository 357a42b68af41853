/*
 * Maps a layer's bounds space to its superlayer and reads or writes each animatable field by key
 * path. Transform sub-keys go through a split into scales, rotation and translation that is
 * rebuilt into a matrix on every write. setValue picks a field by the type the value holds as well
 * as by the key.
 */
#include "platform/layers/LayerProps.h"

#include <cmath>

namespace qm {

AffineTransform LayerProps::toSuperlayer() const
{
    // The anchor is a fraction of the bounds: bounds (10, 20, 100, 50) with anchor (0.5, 0.5) puts
    // it at (60, 45).
    Point anchor{bounds.x() + anchorPoint.x * bounds.width(), bounds.y() + anchorPoint.y * bounds.height()};
    // The anchor shifts to the origin, the transform applies there, and the result shifts by
    // position, so rotation and scale pivot on the anchor.
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(transform)
        .concat(AffineTransform::translation(position.x, position.y));
}

namespace {

struct Decomposed {
    double sx, sy, rotation, tx, ty;
};

Decomposed decompose(const AffineTransform& t)
{
    // Scale x is the first column's length and rotation its angle; scale y is the determinant over
    // scale x, so a mirror lands in sy: a = -1, d = 1 gives sx 1, rotation π, sy -1.
    double sx = std::hypot(t.a, t.b);
    double rotation = std::atan2(t.b, t.a);
    // A zero sx cannot divide, so sy falls back to the second column's length and loses its sign.
    double sy = sx != 0 ? t.determinant() / sx : std::hypot(t.c, t.d);
    return {sx, sy, rotation, t.tx, t.ty};
}

// Five numbers cannot hold a skewed matrix, so writing any transform sub-key rebuilds the
// transform without its skew.
AffineTransform compose(const Decomposed& d)
{
    return AffineTransform::scale(d.sx, d.sy)
        .concat(AffineTransform::rotation(d.rotation))
        .concat(AffineTransform::translation(d.tx, d.ty));
}

template <class T>
const T* as(const AnimValue& v) { return std::get_if<T>(&v); }

} // namespace

std::optional<AnimValue> LayerProps::value(const std::string& k) const
{
    if (k == "position") return position;
    if (k == "position.x") return position.x;
    if (k == "position.y") return position.y;
    if (k == "bounds") return bounds;
    if (k == "bounds.size") return bounds.size;
    if (k == "bounds.origin") return bounds.origin;
    if (k == "anchorPoint") return anchorPoint;
    if (k == "opacity") return opacity;
    if (k == "transform") return transform;
    // A prefix test; an unknown transform sub-key yields nothing.
    if (k.rfind("transform.", 0) == 0) {
        auto d = decompose(transform);
        if (k == "transform.rotation.z" || k == "transform.rotation") return d.rotation;
        if (k == "transform.scale" || k == "transform.scale.x") return d.sx;
        if (k == "transform.scale.y") return d.sy;
        if (k == "transform.translation.x") return d.tx;
        if (k == "transform.translation.y") return d.ty;
        return std::nullopt;
    }
    // An unset color reads as clear, so every color key yields a Color.
    if (k == "backgroundColor") return backgroundColor.value_or(Color::clear());
    if (k == "cornerRadius") return cornerRadius;
    if (k == "borderWidth") return borderWidth;
    if (k == "borderColor") return borderColor;
    if (k == "shadowColor") return shadowColor;
    if (k == "shadowOpacity") return shadowOpacity;
    if (k == "shadowOffset") return shadowOffset;
    if (k == "shadowRadius") return shadowRadius;
    if (k == "shadowPath") return shadowPath;
    if (k == "path") return path;
    if (k == "fillColor") return fillColor.value_or(Color::clear());
    if (k == "strokeColor") return strokeColor.value_or(Color::clear());
    if (k == "lineWidth") return lineWidth;
    if (k == "startPoint") return startPoint;
    if (k == "endPoint") return endPoint;
    if (k == "foregroundColor") return foregroundColor;
    return std::nullopt;
}

// The held type is checked first, the key second; any pair not listed returns false and leaves
// every field as it was.
bool LayerProps::setValue(const std::string& k, const AnimValue& v)
{
    if (auto* d = as<double>(v)) {
        if (k == "opacity") opacity = *d;
        else if (k == "position.x") position.x = *d;
        else if (k == "position.y") position.y = *d;
        else if (k.rfind("transform.", 0) == 0) {
            auto t = decompose(transform);
            if (k == "transform.rotation.z" || k == "transform.rotation") t.rotation = *d;
            else if (k == "transform.scale") t.sx = t.sy = *d;
            else if (k == "transform.scale.x") t.sx = *d;
            else if (k == "transform.scale.y") t.sy = *d;
            else if (k == "transform.translation.x") t.tx = *d;
            else if (k == "transform.translation.y") t.ty = *d;
            else return false;
            // The four decomposed parts not named by the key are written back unchanged.
            transform = compose(t);
        }
        else if (k == "cornerRadius") cornerRadius = *d;
        else if (k == "borderWidth") borderWidth = *d;
        else if (k == "shadowOpacity") shadowOpacity = *d;
        else if (k == "shadowRadius") shadowRadius = *d;
        else if (k == "lineWidth") lineWidth = *d;
        else return false;
        return true;
    }
    if (auto* p = as<Point>(v)) {
        if (k == "position") position = *p;
        else if (k == "bounds.origin") bounds.origin = *p;
        else if (k == "anchorPoint") anchorPoint = *p;
        else if (k == "startPoint") startPoint = *p;
        else if (k == "endPoint") endPoint = *p;
        else return false;
        return true;
    }
    if (auto* s = as<Size>(v)) {
        if (k == "bounds.size") bounds.size = *s;
        else if (k == "shadowOffset") shadowOffset = *s;
        else return false;
        return true;
    }
    if (auto* r = as<Rect>(v)) {
        // Only the whole bounds takes a Rect; its parts go through bounds.origin and bounds.size.
        if (k != "bounds") return false;
        bounds = *r;
        return true;
    }
    if (auto* c = as<Color>(v)) {
        // Writing a color engages the optional, so writing clear to an unset backgroundColor
        // leaves it set.
        if (k == "backgroundColor") backgroundColor = *c;
        else if (k == "borderColor") borderColor = *c;
        else if (k == "shadowColor") shadowColor = *c;
        else if (k == "fillColor") fillColor = *c;
        else if (k == "strokeColor") strokeColor = *c;
        else if (k == "foregroundColor") foregroundColor = *c;
        else return false;
        return true;
    }
    if (auto* t = as<AffineTransform>(v)) {
        if (k != "transform") return false;
        transform = *t;
        return true;
    }
    if (auto* p = as<PathRef>(v)) {
        if (k == "shadowPath") shadowPath = *p;
        else if (k == "path") path = *p;
        else return false;
        return true;
    }
    return false;
}

} // namespace qm
