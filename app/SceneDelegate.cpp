#include "app/SceneDelegate.h"

#include "app/Screens.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/Log.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "service/StableDiffusion.h"

namespace qm {

void SceneDelegate::sceneWillAppear(Window& sceneWindow)
{
    window = &sceneWindow;
    if (auto loading = screens::instantiate(screens::loading))
        window->setRootViewController(std::move(loading));
}

void SceneDelegate::sceneWillConnect()
{
    // Every colour the app draws is its dark one; there is no light appearance to turn off.
    StableDiffusion::shared().discoverHosts();
    // The second assignment of the run: the history is saved and "history.update" posted.
    Model::shared().discover->historyInfo.assign(HistoryStore::shared().reloadHistory());
    if (!window)
        return;
    auto discover = screens::instantiate(screens::discover);
    if (!discover) {
        logError("the prompt screen is not registered");
        return;
    }
    window->setRootViewController(std::make_shared<NavigationController>(std::move(discover)));
}

} // namespace qm
