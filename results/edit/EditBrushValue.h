#pragma once
// The brush settings of the shared OpenEditValue as the brush's settings source, read at
// every use so a size chosen on the slider applies to the next stroke.

#include "results/edit/BrushFlowValue.h"
#include "service/OpenValues.h"

#include <memory>
#include <utility>

namespace qm {

class EditBrushValue : public BrushFlowValue {
public:
    explicit EditBrushValue(std::shared_ptr<OpenEditValue> model) : model_(std::move(model)) {}
    double size() const override { return model_->brushValue.size; }
    double hardness() const override { return model_->brushValue.hardness; }
    double opacity() const override { return model_->brushValue.opacity; }

private:
    std::shared_ptr<OpenEditValue> model_;
};

} // namespace qm
