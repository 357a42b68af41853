#pragma once
// A small scene to try the window back ends by hand and to drive from the end-to-end
// tests: a gradient backdrop, a spinning arc, a card that follows the finger, and a
// ball that springs across when its button is tapped.

#include "platform/views/ViewController.h"

namespace qm::demo {

class DemoController : public ViewController {
protected:
    void loadView() override;
};

} // namespace qm::demo
