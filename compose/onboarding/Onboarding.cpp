/*
 * Runs the onboarding's first screen. It builds the sample list from the artwork and creates an
 * OnboardingLayout in loadView, keeping only a weak reference to it. In viewDidLoad it makes
 * itself the carousel's delegate and hooks a tap on the prompt to copy and the Continue button to
 * continueOnboarding. Both hooks hold the screen weakly and do nothing once it is gone.
 */
#include "compose/onboarding/Onboarding.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Artwork.h"
#include "platform/views/Gestures.h"
#include "platform/views/NavigationController.h"
#include "platform/window/SystemServices.h"
#include "ui/menus/AlertView.h"

#include <array>
#include <string_view>

namespace qm {

std::vector<CarouselEntry> Onboarding::samples(Artwork& artwork)
{
    struct Sample {
        std::string_view picture, prompt;
    };
    // The picture names skip 4.
    static constexpr std::array<Sample, 8> kSamples{{
        {"onboarding0", "A cute Ragdoll cat kitten riding a kayak down violent rapids, holding a paddle and struggling "
                        "to survive"},
        {"onboarding1", "Portrait of an old fisherman with a knitted cap, soft window light"},
        {"onboarding2", "A beautiful portrait of a cute cyberpunk dog"},
        {"onboarding3", "Beautiful anime girl cinderella"},
        {"onboarding5", "A long forgotten dragon"},
        {"onboarding6", "A quiet harbour town at dusk, lanterns reflected in the water"},
        {"onboarding7", "Detailed concept art of a fantastic space city on a tiny planet with multiple little moons "
                        "and maybe some cute satellites against a breathtaking sky"},
        {"onboarding8", "An ancient temple lost in a gigantic forest"},
    }};
    std::vector<CarouselEntry> entries;
    for (const auto& sample : kSamples) {
        Picture picture = artwork.named(sample.picture);
        // A missing picture is logged but still added, so the eight prompts keep their positions,
        // and its cell shows its background colour instead.
        if (picture.isEmpty())
            logError("the onboarding sample picture \"" + std::string(sample.picture) + "\" is missing");
        entries.push_back({picture, std::string(sample.prompt)});
    }
    return entries;
}

// services_ is a reference, so the SystemServices must outlive the screen.
Onboarding::Onboarding(std::vector<CarouselEntry> samples, SystemServices& services,
                       std::function<std::shared_ptr<ViewController>()> makeNext)
    : samples_(std::move(samples)), services_(services), makeNext_(std::move(makeNext))
{
}

Onboarding::~Onboarding() = default;

Label* Onboarding::prompt() const
{
    // Null before loadView has run, and once nothing holds the layout any more.
    auto layout = layout_.lock();
    return layout ? layout->prompt.get() : nullptr;
}

Carousel* Onboarding::carousel() const
{
    auto layout = layout_.lock();
    return layout ? layout->carousel.get() : nullptr;
}

void Onboarding::loadView()
{
    auto layout = std::make_shared<OnboardingLayout>(samples_);
    layout_ = layout;
    setView(layout);
}

void Onboarding::viewDidLoad()
{
    auto layout = layout_.lock();
    if (!layout)
        return;
    auto self = std::static_pointer_cast<Onboarding>(shared_from_this());
    std::weak_ptr<Onboarding> weak = self;
    // carouselDelegate is weak, so the carousel does not keep the screen alive.
    layout->carousel->carouselDelegate = std::shared_ptr<CarouselDelegate>(self);
    layout->prompt->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->copy();
    }));
    layout->continueB->addAction(ControlEvent::TouchUpInside, [weak](Control&, ControlEvent) {
        if (auto screen = weak.lock())
            screen->continueOnboarding();
    });
}

void Onboarding::copy()
{
    Label* label = prompt();
    if (!label)
        return;
    services_.pasteboard()->setString(label->text());
    showToast(kCopiedMessage, *view());
}

void Onboarding::continueOnboarding()
{
    auto* navigation = navigationController();
    // Only the top, settled screen pushes, so a second tap during the push finds a transition or
    // another top screen and does nothing.
    if (!navigation || !makeNext_ || navigation->isTransitioning() || navigation->topViewController() != this)
        return;
    // If makeNext_ returns null, nothing is pushed.
    if (auto next = makeNext_())
        navigation->pushViewController(std::move(next), true);
}

} // namespace qm
