#include "app/SceneDelegate.h"

#include "app/Screens.h"
#include "library/restore/HistoryRestoreOffer.h"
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
    // Before the first save: a lost history's pictures are kept until the user answers.
    auto restoreOffer = HistoryRestoreOffer::prepare(HistoryStore::shared(), Model::shared().discover->historyInfo);
    // The second assignment of the run: the history is saved and "history.update" posted.
    Model::shared().discover->historyInfo.assign(HistoryStore::shared().reloadHistory());
    if (!window)
        return;
    auto discover = screens::instantiate(screens::discover);
    if (!discover) {
        logError("the prompt screen is not registered");
        return;
    }
    auto navigation = std::make_shared<NavigationController>(std::move(discover));
    window->setRootViewController(navigation);
    if (restoreOffer)
        restoreOffer->present(*navigation, Model::shared().discover->historyInfo);
}

} // namespace qm
