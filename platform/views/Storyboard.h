#pragma once
// The registry of screens the app creates by (storyboard name, identifier). The app
// registers a factory for each pair at start-up; layouts are built in code by the
// screens themselves. Main thread only.

#include "platform/views/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class Storyboard {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    // Registers (or replaces) the factory of a pair. An empty factory removes it.
    static void registerScreen(const std::string& storyboard, const std::string& identifier, Factory factory);
    static void unregisterScreen(const std::string& storyboard, const std::string& identifier);
    static bool contains(const std::string& storyboard, const std::string& identifier);
    // A new screen for the pair; none for an unknown pair or a factory that made none.
    static std::shared_ptr<ViewController> instantiate(const std::string& storyboard, const std::string& identifier);
};

} // namespace qm
