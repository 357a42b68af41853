#pragma once
// Uniform draws for the self-running animations, from one replaceable word source so a
// test can pin every draw. Reals come in closed [a, b] or half-open [a, b) form.

#include "platform/foundation/Random.h"

namespace qm {

class AnimationRandom {
public:
    // A fast generator seeded once from the system's random source.
    AnimationRandom();
    explicit AnimationRandom(RandomSource source);

    // Real in [a, b]: the largest word gives b.
    double closed(double a, double b);
    // Real in [a, b): never b.
    double halfOpen(double a, double b);
    // Integer from a to b, both ends included (a <= b). Every call takes at least one
    // word, so the order of draws does not depend on the ranges.
    int integer(int a, int b);

private:
    RandomSource source_;
};

} // namespace qm
