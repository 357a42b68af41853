/*
 * Reads the steady clock as seconds, and moves the virtual clock only forward, ignoring any
 * earlier or equal time.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace qm {

double SteadyClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::setNow(double t)
{
    if (t > now_.load())
        now_.store(t);
}

} // namespace qm
