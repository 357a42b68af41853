/*
 * Maps a percentage to the view's alpha and keeps the percentage.
 */
#include "ui/styled/UIVisualOpacity.h"

namespace qm {

void UIVisualOpacity::setOpac(double percent)
{
    opac_ = percent;
    setAlpha(percent / 100);
}

} // namespace qm
