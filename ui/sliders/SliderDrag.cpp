/*
 * Destroying the drag state takes both of its track shape layers out of whatever layer holds them.
 */
#include "ui/sliders/SliderDrag.h"

#include "platform/layers/ShapeLayer.h"

namespace qm {

SliderDrag::~SliderDrag()
{
    if (backPro)
        backPro->removeFromSuperlayer();
    if (forPro)
        forPro->removeFromSuperlayer();
}

} // namespace qm
