#pragma once
// The buttons of the picture screens: round icon buttons that sit over pictures, tool
// buttons with an icon over a caption, and the secondary pill (the primary one is shared:
// compose/onboarding/PrimaryPill.h).

#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/styled/CustomButton.h"

#include <memory>
#include <string>
#include <string_view>

namespace qm {

// A 40-point round button showing a white icon on a translucent disc; it takes touches in a
// 44 x 44 area around its middle.
class RoundIconButton : public Button {
public:
    static constexpr double kSide = 40;
    static constexpr double kTouchSide = 44;

    explicit RoundIconButton(std::string_view icon);
    bool pointInside(Point point, const Event* event) override;

protected:
    void layoutSubviews() override;
};

// An icon over a short caption (Edit, Adjust, Again). The background is clear, so the
// shared press flash has something to change.
class CaptionIconButton : public Control {
public:
    static constexpr double kIconSide = 24;
    static constexpr double kHeight = 52;

    CaptionIconButton(std::string_view icon, std::string caption);

    const std::shared_ptr<Label>& captionLabel() const { return caption_; }
    const std::shared_ptr<ImageView>& iconView() const { return icon_; }
    std::string automationText() const override { return caption_->text(); }

protected:
    void layoutSubviews() override;
    void stateDidChange() override;

private:
    std::shared_ptr<Label> caption_;
    std::shared_ptr<ImageView> icon_;
};

// A secondary action: a 40-point "Block 2" pill framed in "Stroke".
class SecondaryPill : public CustomButton {
public:
    static constexpr double kHeight = 40;
    explicit SecondaryPill(std::string title);
    // Width that holds the title with its padding.
    double fittingWidth() const;
};

} // namespace qm
