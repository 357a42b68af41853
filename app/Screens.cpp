#include "app/Screens.h"

#include "app/loading/LoadingViewController.h"
#include "compose/pages/DiscoverColors.h"
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverGuides.h"
#include "compose/pages/DiscoverImageSize.h"
#include "compose/pages/DiscoverStyle.h"
#include "compose/pages/DiscoverUpload.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/NavigationController.h"
#include "platform/window/SystemServices.h"
#include "results/flow/OpenSingleResult.h"
#include "results/rating/RatingViewController.h"
#include "results/rating/UX.h"
#include "results/viewer/OpenSample.h"
#include "service/StableDiffusion.h"

#include <string>

namespace qm::screens {
namespace {

void add(ScreenId id, Storyboard::Factory factory)
{
    Storyboard::registerScreen(std::string(id.storyboard), std::string(id.identifier), std::move(factory));
}

ViewerContext viewerContext()
{
    return {Model::shared(), SystemServices::shared(), UX::shared(), Paths().appFolder()};
}

std::shared_ptr<OpenSingleResult> makeResult()
{
    return std::make_shared<OpenSingleResult>(viewerContext(), StableDiffusion::shared(), HistoryStore::shared(),
                                              Artwork::shared());
}

// A viewer in its own navigation container, presented over the screen it flies out of.
std::shared_ptr<NavigationController> overCurrent(std::shared_ptr<ViewController> root)
{
    auto nav = std::make_shared<NavigationController>(std::move(root));
    nav->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
    return nav;
}

} // namespace

void registerScreens()
{
    add(loading, [] { return std::make_shared<LoadingViewController>(); });

    add(resultGen, [] { return makeResult(); });
    add(resultNavi, [] { return overCurrent(makeResult()); });
    add(sampleNavi, [] { return overCurrent(std::make_shared<OpenSample>(viewerContext())); });
    add(ratingView, [] {
        return std::make_shared<RatingViewController>(UX::shared(), UserDefaults::standard(), SystemServices::shared());
    });

    add(style, [] { return std::make_shared<DiscoverStyle>(Model::shared().discover->styles); });
    add(colors, [] { return std::make_shared<DiscoverColors>(Model::shared().discover->colors); });
    add(imageSize, [] { return std::make_shared<DiscoverImageSize>(Model::shared().discover); });
    add(upload, [] {
        return std::make_shared<DiscoverUpload>(Model::shared().discover, SystemServices::shared(),
                                                PartialConvolution::shared());
    });
    add(faqs, [] { return std::make_shared<DiscoverFAQs>(Model::shared()); });
    add(guides, [] { return std::make_shared<DiscoverGuides>(Model::shared()); });
}

std::shared_ptr<ViewController> instantiate(ScreenId id)
{
    return Storyboard::instantiate(std::string(id.storyboard), std::string(id.identifier));
}

} // namespace qm::screens
