/*
 * Binds the route to the result flow's own entry functions.
 */
#include "library/browse/ResultRoute.h"

namespace qm {

ResultRoute ResultRoute::flow() { return {&qm::openResult, &qm::setAdvancedFromResult}; }

} // namespace qm
