/*
 * Declares a button that keeps its styling settings and draws them the way CustomView does. Each
 * styling setter stores its value and asks for a redraw, and draw applies the value to the bglayer
 * and the view's layer. The highlight colour is read only when the pressed state changes, so its
 * setter does not redraw. The colour taken from the button's own background is kept so that the
 * unpressed look can be restored.
 */
#pragma once
// A button styled like CustomView (corners, border, gradient, shadow) that can show a
// colour of its own while it is pressed.

#include "platform/layers/GradientLayer.h"
#include "platform/views/Button.h"

namespace qm {

class CustomButton : public Button {
public:
    CustomButton();
    explicit CustomButton(const Rect& frame);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; setNeedsDisplay(); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; setNeedsDisplay(); }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color c) { borderColor_ = c; setNeedsDisplay(); }
    // Shown while pressed; clear: no change.
    Color highLightColor() const { return highLightColor_; }
    // No redraw is needed: stateDidChange reads the colour on the next press or release.
    void setHighLightColor(Color c) { highLightColor_ = c; }
    Color gradientStart() const { return gradientStart_; }
    void setGradientStart(Color c) { gradientStart_ = c; setNeedsDisplay(); }
    Color gradientEnd() const { return gradientEnd_; }
    void setGradientEnd(Color c) { gradientEnd_ = c; setNeedsDisplay(); }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color c) { shadowColor_ = c; setNeedsDisplay(); }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; setNeedsDisplay(); }

    GradientLayer& gradient() const { return *gradient_; }
    Layer& bglayer() const { return *bglayer_; }
    // The background the button had before it was moved into a superview.
    Color savedBackgroundColor() const { return savedBackgroundColor_; }

protected:
    void didMoveToSuperview() override;
    void stateDidChange() override;
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::clear();
    Color highLightColor_ = Color::clear();
    Color gradientStart_ = Color::clear();
    Color gradientEnd_ = Color::clear();
    Color shadowColor_ = Color::clear();
    // Used as the shadow's blur, its downward offset and its corner.
    double shadowRadius_ = 10;
    // Placed in bglayer only when either gradient colour is not clear.
    std::shared_ptr<GradientLayer> gradient_ = std::make_shared<GradientLayer>();
    std::shared_ptr<Layer> bglayer_ = std::make_shared<Layer>();
    Color savedBackgroundColor_ = Color::clear();
    // Passed to styled::takeBackground, which sets it after the first take so a later move keeps
    // the earlier colour.
    bool tookBackground_ = false;
    // stateDidChange compares the highlight with this to act only on transitions.
    bool wasHighlighted_ = false;
    // The size at the last draw; layoutSubviews redraws when the bounds differ.
    Size drawnSize_;
};

} // namespace qm
