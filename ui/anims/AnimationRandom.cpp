#include "ui/anims/AnimationRandom.h"

#include <cmath>
#include <memory>
#include <random>

namespace qm {

AnimationRandom::AnimationRandom()
{
    auto engine = std::make_shared<std::mt19937>(systemRandom32());
    source_ = [engine] { return uint32_t((*engine)()); };
}

AnimationRandom::AnimationRandom(RandomSource source) : source_(std::move(source))
{
    if (!source_)
        *this = AnimationRandom();
}

double AnimationRandom::closed(double a, double b)
{
    return a + (b - a) * (double(source_()) / 4294967295.0);
}

double AnimationRandom::halfOpen(double a, double b)
{
    double v = a + (b - a) * (double(source_()) / 4294967296.0);
    // Rounding can land on b for wide ranges; step back to the largest value below it.
    return v < b ? v : std::nextafter(b, a);
}

int AnimationRandom::integer(int a, int b)
{
    if (b < a)
        return a;
    return a + int(uniformBelow(uint32_t(int64_t(b) - a + 1), source_));
}

} // namespace qm
