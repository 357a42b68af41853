#pragma once
// The viewer of a discover sample: the picture with its prompt, which a tap copies.

#include "results/viewer/Opener.h"

namespace qm {

class OpenSample : public Opener {
public:
    explicit OpenSample(ViewerContext context);

    // The prompt's tap: the press flash on the tapped view, then the copy.
    void copyProm(View& tapped);

protected:
    std::shared_ptr<OpenerLayout> makeLayout() override;
    void promptTapped(View& label) override { copyProm(label); }
};

} // namespace qm
