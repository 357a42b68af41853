#include "results/viewer/OpenSampleLayout.h"

namespace qm {

OpenSampleLayout::OpenSampleLayout()
{
    setRestorationIdentifier("sample");
    // Presented over the discover grid, which shows blurred through the backdrop.
    setBackgroundColor(Color::clear());
}

} // namespace qm
