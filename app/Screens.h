#pragma once
// The screens the app creates by (storyboard, identifier), in one place. Each factory builds
// its screen from the shared objects it needs; only this registry reaches for them.

#include "platform/views/Storyboard.h"

#include <memory>
#include <string_view>

namespace qm::screens {

struct ScreenId {
    std::string_view storyboard;
    std::string_view identifier;
};

// The window's first screens.
inline constexpr ScreenId loading{"Main", "loading"};
inline constexpr ScreenId discover{"Main", "discover"};
// The onboarding container with its first page, and its second page.
inline constexpr ScreenId onboarding1{"Onboarding", "1"};
inline constexpr ScreenId onboarding2{"Onboarding", "2"};
// A result screen, and a navigation container whose first screen is one.
inline constexpr ScreenId resultGen{"OpenSingleResult", "resultGen"};
inline constexpr ScreenId resultNavi{"OpenSingleResult", "resultNavi"};
// The sample viewer in a navigation container.
inline constexpr ScreenId sampleNavi{"OpenSample", "sampleNavi"};
inline constexpr ScreenId advanced{"DiscoverAdvanced", "advanced"};
// The pages that slide up from the bottom.
inline constexpr ScreenId style{"DiscoverPopPage", "style"};
inline constexpr ScreenId colors{"DiscoverPopPage", "colors"};
inline constexpr ScreenId imageSize{"DiscoverPopPage", "imageSize"};
inline constexpr ScreenId upload{"DiscoverPopPage", "upload"};
inline constexpr ScreenId settings{"DiscoverPopPage", "settings"};
inline constexpr ScreenId faqs{"DiscoverPopPage", "faqs"};
inline constexpr ScreenId guides{"DiscoverPopPage", "guides"};
inline constexpr ScreenId edit{"Edit", "edit"};
inline constexpr ScreenId ratingView{"UX", "ratingView"};

// Registers every screen's factory; the app calls it once at start-up, tests that build
// screens by name call it too.
void registerScreens();

// A new screen for `id`; none when nothing is registered under it.
std::shared_ptr<ViewController> instantiate(ScreenId id);

// A new screen for `id` when it is a `T`; none otherwise.
template <class T>
std::shared_ptr<T> instantiate(ScreenId id)
{
    return std::dynamic_pointer_cast<T>(instantiate(id));
}

} // namespace qm::screens
