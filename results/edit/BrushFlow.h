#pragma once
// The transparent layer over the edit screen's picture on which the user paints what to
// remove. The stroke shows live under the finger through the shadows of two shape layers
// (the stroke and a cursor disc), so a move replaces two paths and draws no bitmap; when
// the finger lifts, the stroke's outline goes to the delegate and the paint is cleared.
// It takes no touches itself: the picture's scroll view forwards one-finger touches to it.

#include "platform/graphics/BezierPath.h"
#include "platform/layers/ShapeLayer.h"
#include "results/edit/BrushFlowDelegate.h"
#include "results/edit/BrushFlowValue.h"
#include "results/edit/FlowType.h"
#include "ui/touch/UIViewPointOut.h"

#include <memory>

namespace qm {

class BrushFlow : public UIViewPointOut {
public:
    // Brush diameter in points at size 1 and at size 0. (SIZE_MAX is taken by <cstdint>.)
    static constexpr double kSizeMax = 65.0;
    static constexpr double kSizeMin = 20.0;
    // The settings used while no source is set: the app's starting values.
    static constexpr double kDefaultSize = 0.5, kDefaultHardness = 1.0, kDefaultOpacity = 0.5;

    // Diameter D for a size fraction; the edit screen's size preview shares it.
    static double diameter(double size) { return kSizeMin + size * (kSizeMax - kSizeMin); }
    // Stroke width W = D (2 - h).
    static double strokeWidth(double size, double hardness) { return diameter(size) * (2 - hardness); }
    // Softness radius R = D (1 - h) / s, s the screen's pixels per point.
    static double softness(double size, double hardness, double scale)
    {
        return diameter(size) * (1 - hardness) / scale;
    }

    BrushFlow();

    // Strokes are drawn only while set.
    bool enableFlow = false;
    FlowType type = FlowType::path;
    Color color = Color::white();
    std::weak_ptr<BrushFlowDelegate> delegate;
    std::weak_ptr<const BrushFlowValue> value;

    // The drawing surface: its frame follows the shown picture (the owner sets it); touch
    // locations and paths are in its coordinates.
    const std::shared_ptr<View> crop = std::make_shared<View>();
    // The stroke and the cursor disc (or the lasso outline); each shows only its shadow.
    const std::shared_ptr<ShapeLayer> shape = std::make_shared<ShapeLayer>();
    const std::shared_ptr<ShapeLayer> shapeSup = std::make_shared<ShapeLayer>();

    bool didLoad() const { return didLoad_; }
    // The stroke's centre line (or the lasso polygon), and the cursor disc.
    const BezierPath& path() const { return path_; }
    const BezierPath& pathSup() const { return pathSup_; }

    // W and R for the current settings, in points; R uses the window's scale.
    double currentStrokeWidth() const;
    double currentSoftness() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // The one-time setup happens on the first drawing.
    void draw(const Rect& rect) override;

private:
    struct Settings {
        double size = kDefaultSize, hardness = kDefaultHardness, opacity = kDefaultOpacity;
    };
    Settings settings() const;
    double screenScale() const;
    Point location(const TouchSet& touches) const;
    // Shows `layer`'s shadow of `shadowPath` in the brush colour.
    void paint(ShapeLayer& layer, PathRef shadowPath, double radius, double opacity);
    // Empties both paths and shows them, so the stroke disappears.
    void clear();

    BezierPath path_;
    BezierPath pathSup_;
    bool didLoad_ = false;
};

} // namespace qm
