#include "app/Screens.h"

#include "app/loading/LoadingViewController.h"
#include "compose/pages/DiscoverColors.h"
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverGuides.h"
#include "compose/pages/DiscoverImageSize.h"
#include "compose/pages/DiscoverStyle.h"
#include "compose/pages/DiscoverUpload.h"
#include "library/store/Model.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/window/SystemServices.h"

#include <string>

namespace qm::screens {
namespace {

void add(ScreenId id, Storyboard::Factory factory)
{
    Storyboard::registerScreen(std::string(id.storyboard), std::string(id.identifier), std::move(factory));
}

} // namespace

void registerScreens()
{
    add(loading, [] { return std::make_shared<LoadingViewController>(); });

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
