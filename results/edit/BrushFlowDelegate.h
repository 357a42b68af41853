#pragma once
// What the brush tells its owner, one call per touch phase. Paths are in the coordinates of
// the brush's crop view.

#include "platform/animation/AnimValue.h"

namespace qm {

class BrushFlowDelegate {
public:
    virtual ~BrushFlowDelegate() = default;
    virtual void brushDidBegin() = 0;
    // The stroke as painted now.
    virtual void brushDidMove(const PathRef& shadowPath) = 0;
    // The finished stroke's outline: none before the first stroke of the brush, empty for a
    // touch that lifted without moving after an earlier stroke.
    virtual void brushDidFinish(const PathRef& maskPath) = 0;
    // The stroke that was cleared without being handed over.
    virtual void brushDidCancel(const PathRef& shadowPath) = 0;
};

} // namespace qm
