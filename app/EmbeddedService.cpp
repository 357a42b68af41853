/*
 * Starts the bundled image service only when the settings load and name no discovery base; a
 * failed settings load also skips it. Once the service reports its base address, the callback
 * reads or creates its keys, points the client at the service and asks it to discover hosts.
 * Either failure is only logged.
 */
#include "app/EmbeddedService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "service/LocalService.h"
#include "service/StableDiffusion.h"

namespace qm {

void startEmbeddedServiceIfNeeded(StableDiffusion& client)
{
    auto settings = Settings::load();
    if (!settings || settings->discoveryBase())
        return;
    LocalService::startInBackground([&client](Result<std::string> base) {
        if (!base) {
            logWarning("the local image service did not start: " + base.error().message);
            return;
        }
        auto keys = LocalService::loadOrCreateKeys(LocalService::defaultKeysFile());
        if (!keys) {
            logWarning("the local image service's keys are not readable: " + keys.error().message);
            return;
        }
        ServiceConfig config;
        config.discoveryBase = *base;
        config.generationKey = keys->generationKey;
        config.toolKey = keys->toolKey;
        client.setConfig(std::move(config));
        client.discoverHosts();
    });
}

} // namespace qm
