#include "app/Screens.h"

#include "app/loading/LoadingViewController.h"
#include "library/store/Model.h"
#include "results/edit/Edit.h"
#include "service/StableDiffusion.h"
#include "ui/anims/Loader.h"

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
    add(edit, [] { return std::make_shared<Edit>(Model::shared(), StableDiffusion::shared(), Loader::shared()); });
}

std::shared_ptr<ViewController> instantiate(ScreenId id)
{
    return Storyboard::instantiate(std::string(id.storyboard), std::string(id.identifier));
}

} // namespace qm::screens
