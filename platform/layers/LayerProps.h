#pragma once
// Every animatable property a layer has (plain, gradient, shape and text layers share
// one record), with access by key path for animations.

#include "platform/animation/AnimValue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct LayerProps {
    Rect bounds;
    Point position;
    Point anchorPoint{0.5, 0.5};
    AffineTransform transform;
    double opacity = 1;
    bool hidden = false;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    bool continuousCorners = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    PathRef shadowPath;

    // Shape layers.
    PathRef path;
    std::optional<Color> fillColor = Color::black();
    FillRule fillRule = FillRule::nonZero;
    std::optional<Color> strokeColor;
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;

    // Gradient layers.
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    // Text layers.
    Color foregroundColor = Color::black();

    // The matrix from this layer's bounds space to its superlayer's space.
    AffineTransform toSuperlayer() const;
    Rect frame() const { return toSuperlayer().apply(bounds); }

    std::optional<AnimValue> value(const std::string& keyPath) const;
    bool setValue(const std::string& keyPath, const AnimValue& value);
};

} // namespace qm
