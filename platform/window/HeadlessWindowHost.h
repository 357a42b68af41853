#pragma once
// A window without a display: the same event path and view tree, fed by the automation
// driver or tests, rendered only on demand (screenshots).

#include "platform/window/WindowHost.h"

namespace qm {

class HeadlessWindowHost final : public WindowHost {
public:
    explicit HeadlessWindowHost(Size size = {390, 844}, double scale = 2) : WindowHost(size, scale) {}
    bool isHeadless() const override { return true; }

protected:
    bool drawsContinuously() const override { return false; }
};

} // namespace qm
