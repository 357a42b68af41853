#pragma once
// A named number a view's layout code reads (an edge, a gap, a height). Setting it marks
// the owner for layout; inside View::animate it moves from what is shown to the new
// value on the run loop clock, laying the owner out each frame.

#include "platform/animation/Animation.h"

#include <memory>
#include <string>

namespace qm {

class View;

class LayoutValue {
public:
    // `owner` is a back-reference: the value is a member of the owner or of its controller.
    LayoutValue(View* owner, std::string name, double initial = 0);
    ~LayoutValue();
    LayoutValue(const LayoutValue&) = delete;
    LayoutValue& operator=(const LayoutValue&) = delete;

    const std::string& name() const { return name_; }
    // What layout should use now (moving while animated).
    double value() const;
    operator double() const { return value(); }
    // Where it is going.
    double target() const { return target_; }
    void set(double v);
    LayoutValue& operator=(double v)
    {
        set(v);
        return *this;
    }
    bool isAnimating() const { return animation_ != nullptr; }

private:
    std::optional<double> tick();
    void finish(bool finished);

    View* owner_;
    std::string name_;
    double target_;
    std::shared_ptr<Animation> animation_;
    double start_ = 0;
    uint64_t observer_ = 0;
};

} // namespace qm
