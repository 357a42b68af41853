#pragma once
// How the screens that compose a prompt reach the result flow: its entry points, handed in
// by the screen registry (`flow()`), so a screen can be built and driven without it.

#include "results/flow/ResultOpener.h"

#include <functional>
#include <memory>

namespace qm {

struct ResultRoute {
    std::function<std::shared_ptr<ViewController>(ViewController& presenter, bool presentModally,
                                                  ResultAnimation animation, bool isAgain, bool isOnboarding)>
        openResult;
    std::function<void(bool)> setAdvancedFromResult;

    // The result flow's own entry points.
    static ResultRoute flow();
};

} // namespace qm
