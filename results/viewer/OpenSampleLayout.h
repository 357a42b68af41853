#pragma once
// The sample viewer's root view: the viewer's backdrop, picture area, top bar and info,
// with nothing under the prompt.

#include "results/viewer/OpenerLayout.h"

namespace qm {

class OpenSampleLayout : public OpenerLayout {
public:
    OpenSampleLayout();
};

} // namespace qm
