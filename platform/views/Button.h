#pragma once
// A control with a title and an optional image, centred side by side. Titles and title
// colours may differ per state (normal, highlighted, selected, disabled); while pressed the
// content dims unless the highlighted state has its own title colour.

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <map>
#include <optional>

namespace qm {

enum class ControlState { Normal, Highlighted, Selected, Disabled };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);

    void setTitle(std::string title, ControlState state = ControlState::Normal);
    // The title for `state`, falling back to the normal one.
    std::string title(ControlState state = ControlState::Normal) const;
    void setTitleColor(Color color, ControlState state = ControlState::Normal);
    Color titleColor(ControlState state = ControlState::Normal) const;
    void setImage(Picture picture, ControlState state = ControlState::Normal);
    void setFont(Font font) { titleLabel_->setFont(std::move(font)); setNeedsLayout(); }
    // Space between the image and the title.
    void setImageTitleSpacing(double spacing);

    // The state that decides the look now.
    ControlState state() const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    // The size of the title and image with no padding.
    Size intrinsicContentSize() const;

    std::string automationText() const override { return title(state()); }

protected:
    void layoutSubviews() override;
    void stateDidChange() override { restyle(); }

private:
    void restyle();
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> colors_;
    std::map<ControlState, Picture> images_;
    double spacing_ = 0;
};

} // namespace qm
