#pragma once
// A view styled by settings: rounded corners, a border, a two-colour gradient and a
// drop shadow. Its background, border and gradient live on `bglayer`, beneath its
// content, so the shadow can stay outside the rounded clip.

#include "platform/layers/GradientLayer.h"
#include "platform/views/View.h"

namespace qm {

class CustomView : public View {
public:
    CustomView();
    explicit CustomView(const Rect& frame);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; setNeedsDisplay(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; setNeedsDisplay(); }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color c) { borderColor_ = c; setNeedsDisplay(); }
    Color gradientStart() const { return gradientStart_; }
    void setGradientStart(Color c) { gradientStart_ = c; setNeedsDisplay(); }
    Color gradientEnd() const { return gradientEnd_; }
    void setGradientEnd(Color c) { gradientEnd_ = c; setNeedsDisplay(); }
    double gradientStartLocation() const { return gradientStartLocation_; }
    void setGradientStartLocation(double l) { gradientStartLocation_ = l; setNeedsDisplay(); }
    double gradientEndLocation() const { return gradientEndLocation_; }
    void setGradientEndLocation(double l) { gradientEndLocation_ = l; setNeedsDisplay(); }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color c) { shadowColor_ = c; setNeedsDisplay(); }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; setNeedsDisplay(); }
    double shadowCorner() const { return shadowCorner_; }
    void setShadowCorner(double r) { shadowCorner_ = r; setNeedsDisplay(); }

    GradientLayer& gradient() const { return *gradient_; }
    Layer& bglayer() const { return *bglayer_; }

protected:
    void didMoveToSuperview() override;
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::clear();
    Color gradientStart_ = Color::clear();
    Color gradientEnd_ = Color::clear();
    double gradientStartLocation_ = 0;
    double gradientEndLocation_ = 1;
    Color shadowColor_ = Color::clear();
    double shadowRadius_ = 10;
    double shadowCorner_ = 10;
    std::shared_ptr<GradientLayer> gradient_ = std::make_shared<GradientLayer>();
    std::shared_ptr<Layer> bglayer_ = std::make_shared<Layer>();
    bool tookBackground_ = false;
    Size drawnSize_;
};

// What CustomView and CustomButton share when they draw.
namespace styled {
// The layer keeps the background the view had; the view itself turns clear. A view
// moved again (its own background already clear) keeps the colour it gave before.
std::optional<Color> takeBackground(View& view, Layer& bglayer, bool& tookBefore);
// Corners, border and the bglayer's place beneath the content.
void applyCornersAndBorder(View& view, Layer& bglayer, double cornerRadius, double borderWidth, Color borderColor);
// A shadow shaped like the bounds rounded by `corner`, falling `radius` below.
void applyShadow(View& view, Color color, double radius, double corner);
} // namespace styled

} // namespace qm
