#pragma once
// The one primary action of a screen: a pill filled with the accent gradient (left to
// right) and a dark title; it dims while pressed.

#include "platform/views/Control.h"
#include "platform/views/Label.h"
#include "ui/styled/BoxGradient.h"

#include <memory>
#include <string>

namespace qm {

class PrimaryPill : public Control {
public:
    static constexpr double kHeight = 52;

    explicit PrimaryPill(std::string title);

    const std::shared_ptr<BoxGradient> fill = std::make_shared<BoxGradient>();
    const std::shared_ptr<Label> titleLabel = std::make_shared<Label>();

    std::string automationText() const override { return titleLabel->text(); }

protected:
    void layoutSubviews() override;
    void stateDidChange() override;
};

} // namespace qm
