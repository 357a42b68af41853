#pragma once
// How a presented screen got on screen: who presented it, into which container view,
// what it covers, and the transition in flight with the completions waiting on it.

#include "platform/views/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class ViewController;

struct PresentationRecord {
    enum class Phase { Presenting, Presented, Dismissing };

    // The presenter owns the presented screen, so this back-reference cannot dangle:
    // a presenter that goes away clears the record first.
    ViewController* presenter = nullptr;
    std::weak_ptr<View> container;
    // Views a full-screen presentation took out of the container, bottom first.
    std::vector<std::shared_ptr<View>> covered;
    Phase phase = Phase::Presenting;
    bool animated = false;
    // Run once when the current transition ends.
    std::vector<std::function<void()>> completions;
    // Dismissals asked for while the screen was still sliding in.
    std::vector<std::function<void()>> deferred;
};

} // namespace qm
