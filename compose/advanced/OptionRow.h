#pragma once
// A row of the advanced settings: a framed box (its first subview, whose outline turns to
// the accent gradient while the row's pop-up is open), a title on the left and, on the
// right, the value in gradient text or a small picture, with a chevron.

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/styled/BoxGradient.h"
#include "ui/styled/TextGradient.h"

#include <memory>
#include <string>

namespace qm {

class OptionRow : public Control {
public:
    static constexpr double kHeight = 56;

    // With `showsPicture` the value is a 40-point picture instead of text.
    OptionRow(const std::string& title, const std::string& identifier, bool showsPicture = false);

    const std::shared_ptr<BoxGradient> box;
    const std::shared_ptr<Label> titleLabel;
    const std::shared_ptr<TextGradient> valueLabel;
    const std::shared_ptr<ImageView> picture;
    const std::shared_ptr<ImageView> chevron;

    // The frame's colours: the accent gradient while open, "Stroke" otherwise.
    void setOpen(bool open);
    // Shows `text` as the value; the gradient spans the text, however long.
    void setValue(const std::string& text);

protected:
    void layoutSubviews() override;

private:
    bool showsPicture_;
};

} // namespace qm
