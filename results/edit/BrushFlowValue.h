#pragma once
// Where the brush reads its settings from, each a fraction from 0 to 1.

namespace qm {

class BrushFlowValue {
public:
    virtual ~BrushFlowValue() = default;
    virtual double size() const = 0;
    virtual double hardness() const = 0;
    virtual double opacity() const = 0;
};

} // namespace qm
