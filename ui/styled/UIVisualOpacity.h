#pragma once
// A blur pane whose opacity is set in percent.

#include "platform/views/BlurView.h"

namespace qm {

class UIVisualOpacity : public BlurView {
public:
    using BlurView::BlurView;

    double opac() const { return opac_; }
    // 35 shows the pane at alpha 0.35.
    void setOpac(double percent);

private:
    double opac_ = 100;
};

} // namespace qm
