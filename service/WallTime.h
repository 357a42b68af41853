#pragma once
// Calendar time for tokens and record ids: seconds since 1970 with the fraction. The run
// loop's clock is monotonic and has no calendar origin, so it cannot serve here.

#include <chrono>

namespace qm {

inline double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace qm
