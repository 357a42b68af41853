#pragma once
// A pan recogniser that only carries the state of a slider drag; it has no behaviour of
// its own beyond taking its two track layers out of the tree when it goes away.

#include "platform/views/Gestures.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class LayoutValue;
class ShapeLayer;
class View;

class SliderDrag : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    ~SliderDrag() override;

    double percent = 0;
    double value = 0;
    double beginValue = 0;
    double endValue = 1;
    bool isHoz = true;
    bool isMax = false;
    std::string text;
    std::weak_ptr<View> progressV;
    std::shared_ptr<ShapeLayer> backPro;
    std::shared_ptr<ShapeLayer> forPro;
    LayoutValue* constraint = nullptr; // weak
    double begin = 0;
    std::function<void(double)> completion;
    std::function<void(double)> end;
};

} // namespace qm
