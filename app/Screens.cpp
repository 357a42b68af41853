/*
 * Fills the storyboard registry with one factory per screen id. Each factory builds its screen
 * from shared objects at the moment it is instantiated, so every instantiate call gives a new
 * screen. instantiate only forwards the id's storyboard and identifier to the registry.
 * registerScreens must run before the first instantiate. The settings factory and the first
 * onboarding factory capture a later instantiate call, so the page they link to is created only
 * when it is asked for.
 */
#include "app/Screens.h"

#include "app/OnboardingNavigationViewController.h"
#include "app/loading/LoadingViewController.h"
#include "compose/advanced/DiscoverAdvanced.h"
#include "compose/onboarding/Onboarding.h"
#include "compose/onboarding/Onboarding_2.h"
#include "compose/pages/DiscoverColors.h"
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverGuides.h"
#include "compose/pages/DiscoverImageSize.h"
#include "compose/pages/DiscoverSettings.h"
#include "compose/pages/DiscoverStyle.h"
#include "compose/pages/DiscoverUpload.h"
#include "compose/prompt/Discover.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/NavigationController.h"
#include "platform/window/SystemServices.h"
#include "results/edit/Edit.h"
#include "results/flow/OpenSingleResult.h"
#include "results/flow/ResultOpener.h"
#include "results/rating/RatingViewController.h"
#include "results/rating/UX.h"
#include "results/viewer/OpenSample.h"
#include "service/StableDiffusion.h"
#include "ui/anims/Loader.h"

#include <string>

namespace qm::screens {
namespace {

void add(ScreenId id, Storyboard::Factory factory)
{
    // Both string_view parts are copied into owned strings, because the registry takes std::string
    // keys.
    Storyboard::registerScreen(std::string(id.storyboard), std::string(id.identifier), std::move(factory));
}

ViewerContext viewerContext()
{
    // The settings are loaded again on each call; when the load fails, stripMetadata counts as
    // false and metadata is kept.
    auto settings = Settings::load();
    return {Model::shared(), SystemServices::shared(), UX::shared(), Paths().appFolder(),
            settings && settings->stripMetadata()};
}

std::shared_ptr<OpenSingleResult> makeResult()
{
    // Each result screen gets its own context, built when the screen is created, so a settings
    // change reaches the next screen that opens.
    return std::make_shared<OpenSingleResult>(viewerContext(), StableDiffusion::shared(), HistoryStore::shared(),
                                              Artwork::shared());
}

// A viewer in its own navigation container, presented over the screen it flies out of.
std::shared_ptr<NavigationController> overCurrent(std::shared_ptr<ViewController> root)
{
    auto nav = std::make_shared<NavigationController>(std::move(root));
    // The viewer is presented over the screen it opens from, which stays beneath it.
    nav->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
    return nav;
}

} // namespace

void registerScreens()
{
    add(loading, [] { return std::make_shared<LoadingViewController>(); });
    add(discover, [] {
        return std::make_shared<Discover>(Discover::Shared{Model::shared(), Catalogue::shared(), SystemServices::shared(),
                                                           UserDefaults::standard(), Artwork::shared(),
                                                           ResultRoute::flow()});
    });
    add(advanced, [] {
        return std::make_shared<DiscoverAdvanced>(
            DiscoverAdvanced::Shared{Model::shared(), Catalogue::shared(), SystemServices::shared(), ResultRoute::flow()});
    });

    add(resultGen, [] { return makeResult(); });
    // The same kind of screen as resultGen, wrapped in its own navigation container.
    add(resultNavi, [] { return overCurrent(makeResult()); });
    add(sampleNavi, [] { return overCurrent(std::make_shared<OpenSample>(viewerContext())); });
    add(ratingView, [] {
        return std::make_shared<RatingViewController>(UX::shared(), UserDefaults::standard(), SystemServices::shared());
    });

    // The style and colour pages get only their option lists; the image size and upload pages get
    // the whole shared settings value.
    add(style, [] { return std::make_shared<DiscoverStyle>(Model::shared().discover->styles); });
    add(colors, [] { return std::make_shared<DiscoverColors>(Model::shared().discover->colors); });
    add(imageSize, [] { return std::make_shared<DiscoverImageSize>(Model::shared().discover); });
    add(upload, [] {
        return std::make_shared<DiscoverUpload>(Model::shared().discover, SystemServices::shared(),
                                                PartialConvolution::shared());
    });
    // The FAQ page is created only when the settings page asks for it, through the captured
    // instantiate.
    add(settings, [] {
        // Read when the page is created; a failed load leaves the settings page without a social
        // link.
        auto configured = Settings::load();
        return std::make_shared<DiscoverSettings>(UX::shared(), SystemServices::shared(),
                                                  configured ? configured.value().socialUrl() : std::nullopt,
                                                  [] { return instantiate(faqs); });
    });
    add(faqs, [] { return std::make_shared<DiscoverFAQs>(Model::shared()); });
    add(guides, [] { return std::make_shared<DiscoverGuides>(Model::shared()); });

    add(onboarding1, [] {
        // The first onboarding page reaches the second through a factory, and its container
        // records the onboarding as shown when it goes away.
        auto first = std::make_shared<Onboarding>(Onboarding::samples(Artwork::shared()), SystemServices::shared(),
                                                  [] { return instantiate(onboarding2); });
        return std::make_shared<OnboardingNavigationViewController>(std::move(first), UserDefaults::standard());
    });
    add(onboarding2, [] {
        // Only these three sources are set; any other member keeps its default.
        DiscoverSearchDelegate::Sources sources;
        sources.model = Model::shared().discover;
        sources.catalogue = &Catalogue::shared();
        sources.services = &SystemServices::shared();
        // The result is opened through openOnboardingResult on whichever screen the page passes as
        // presenter.
        return std::make_shared<Onboarding_2>(Model::shared(), sources,
                                              [](ViewController& presenter) { openOnboardingResult(presenter); });
    });

    add(edit, [] {
        return std::make_shared<Edit>(Model::shared(), StableDiffusion::shared(), Loader::shared(),
                                      SystemServices::shared());
    });
}

std::shared_ptr<ViewController> instantiate(ScreenId id)
{
    // The typed overload casts this result, so a screen of another type also gives none there.
    return Storyboard::instantiate(std::string(id.storyboard), std::string(id.identifier));
}

} // namespace qm::screens
