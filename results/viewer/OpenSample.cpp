/*
 * A viewer for discover samples whose prompt tap flashes the tapped view and then copies the
 * prompt.
 */
#include "results/viewer/OpenSample.h"

#include "results/viewer/OpenSampleLayout.h"
#include "ui/styled/TapHighlight.h"

namespace qm {

OpenSample::OpenSample(ViewerContext context) : Opener(std::move(context)) {}

std::shared_ptr<OpenerLayout> OpenSample::makeLayout() { return std::make_shared<OpenSampleLayout>(); }

void OpenSample::copyProm(View& tapped)
{
    // The flash comes before the copy, so the toast appears after the press feedback starts.
    tapHighlight(tapped);
    copyPrompt(&tapped);
}

} // namespace qm
