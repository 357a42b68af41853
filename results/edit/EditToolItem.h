#pragma once
// One tool of the edit screen's tool bar: an icon over its caption, on a gradient pill
// while it is the chosen tool. The icon and caption sit in a stack as the item's first
// subview, where the highlight stack recolours them.

#include "platform/layers/GradientLayer.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"

#include <memory>
#include <string>

namespace qm {

class EditToolItem : public View {
public:
    static constexpr double kIconSide = 24;
    static constexpr double kCaptionHeight = 16;
    static constexpr double kGap = 4;
    static constexpr double kCornerRadius = 12;

    EditToolItem(const std::string& iconName, const std::string& caption);

    const std::shared_ptr<StackView> content = std::make_shared<StackView>();
    const std::shared_ptr<ImageView> icon = std::make_shared<ImageView>();
    const std::shared_ptr<Label> caption = std::make_shared<Label>();

    // Shows or hides the gradient pill (animates inside an animation block).
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }

protected:
    void layoutSubviews() override;

private:
    const std::shared_ptr<GradientLayer> pill_ = std::make_shared<GradientLayer>();
    bool chosen_ = false;
};

} // namespace qm
