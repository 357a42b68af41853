#include "platform/views/Storyboard.h"

#include "platform/foundation/Log.h"

#include <map>
#include <utility>

namespace qm {
namespace {

using Key = std::pair<std::string, std::string>;

// The registry, created on first use and kept for the run.
std::map<Key, Storyboard::Factory>& registry()
{
    static std::map<Key, Storyboard::Factory> screens;
    return screens;
}

} // namespace

void Storyboard::registerScreen(const std::string& storyboard, const std::string& identifier, Factory factory)
{
    if (!factory) {
        unregisterScreen(storyboard, identifier);
        return;
    }
    registry()[{storyboard, identifier}] = std::move(factory);
}

void Storyboard::unregisterScreen(const std::string& storyboard, const std::string& identifier)
{
    registry().erase({storyboard, identifier});
}

bool Storyboard::contains(const std::string& storyboard, const std::string& identifier)
{
    return registry().count({storyboard, identifier}) != 0;
}

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& storyboard, const std::string& identifier)
{
    auto it = registry().find({storyboard, identifier});
    if (it == registry().end()) {
        logWarning("storyboard: no screen \"" + identifier + "\" in \"" + storyboard + "\"");
        return nullptr;
    }
    // Copied so a factory may register or remove screens while it runs.
    Factory factory = it->second;
    return factory();
}

} // namespace qm
