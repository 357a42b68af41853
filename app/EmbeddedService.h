#pragma once
// The embedded default: with no discovery_base set, the local image service is started on
// loopback without waiting for it; the client is pointed at it once it listens and its
// retry timer finds the hosts. The service ends with the app.

namespace qm {

class StableDiffusion;

void startEmbeddedServiceIfNeeded(StableDiffusion& client);

} // namespace qm
