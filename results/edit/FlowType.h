#pragma once
// How the brush turns the finger's path into paint.

namespace qm {

enum class FlowType {
    path,  // a free-hand stroke along the finger
    dot,   // a single disc under the finger
    shape, // a lasso polygon, filled
};

} // namespace qm
