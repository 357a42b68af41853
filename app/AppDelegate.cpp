#include "app/AppDelegate.h"

#include "app/EmbeddedService.h"
#include "app/StoredKeys.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/Log.h"
#include "service/StableDiffusion.h"

namespace qm {

bool AppDelegate::didFinishLaunching()
{
    if (auto stored = keys::write(keys::ev, true, UserDefaults::standard()); !stored)
        logWarning("could not store the launch flag: " + stored.error().message);
    StableDiffusion& client = StableDiffusion::shared();
    startEmbeddedServiceIfNeeded(client);
    client.discoverHosts();
    // Creating the model loads the catalogue and the history; this first assignment of the
    // run only marks the history as set up.
    Model& model = Model::shared();
    model.discover->historyInfo.assign(HistoryStore::shared().reloadHistory());
    // The window belongs to the scene; there is nothing to style here.
    return true;
}

} // namespace qm
