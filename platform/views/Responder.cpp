/*
 * The default touch handlers pass each touch phase unchanged to the next responder. A touch climbs
 * the chain until an override handles it, and it is dropped when no next responder is left.
 */
#include "platform/views/Responder.h"

namespace qm {

void Responder::touchesBegan(const TouchSet& t, const Event& e)
{
    if (auto* n = nextResponder())
        n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e)
{
    if (auto* n = nextResponder())
        n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e)
{
    if (auto* n = nextResponder())
        n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e)
{
    if (auto* n = nextResponder())
        n->touchesCancelled(t, e);
}

} // namespace qm
