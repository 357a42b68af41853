/*
 * Declares an icon view that paints a left-to-right gradient through the shape of a picture. An
 * inner holder view carries the gradient layer, and an image view showing the picture becomes the
 * holder's mask. Setting the picture or either colour reapplies the mask and the gradient at once.
 * Drawing attaches the pieces, and layout keeps all three sized to the view.
 */
#pragma once
// An icon painted with a left-to-right gradient: the picture's opacity shapes the
// gradient, its colours are dropped.

#include "platform/layers/GradientLayer.h"
#include "platform/views/ImageView.h"

namespace qm {

class IconGradient : public View {
public:
    IconGradient();
    explicit IconGradient(const Rect& frame);

    const Picture& image() const { return image_; }
    void setImage(Picture picture);
    Color color_1() const { return color1_; }
    void setColor_1(Color c);
    Color color_2() const { return color2_; }
    void setColor_2(Color c);

    ImageView& imageV() const { return *imageV_; }
    View& gradientView() const { return *gradientView_; }
    GradientLayer& gradient() const { return *gradient_; }

protected:
    void draw(const Rect& rect) override;
    void layoutSubviews() override;

private:
    void applyGradient();

    Picture image_;
    Color color1_ = Color::rgb(0, 1, 0);
    Color color2_ = Color::rgb(0, 0, 1);
    // Shows the picture and serves as gradientView's mask.
    std::shared_ptr<ImageView> imageV_ = std::make_shared<ImageView>();
    // Fills the view and carries the gradient layer beneath the mask.
    std::shared_ptr<View> gradientView_ = std::make_shared<View>();
    std::shared_ptr<GradientLayer> gradient_ = std::make_shared<GradientLayer>();
};

} // namespace qm
