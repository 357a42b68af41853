#pragma once
// A word source for the animations whose next draws a test pins in order; once the
// script runs out it answers from a seeded generator, so runs stay repeatable.

#include "ui/anims/AnimationRandom.h"

#include <cmath>
#include <deque>
#include <memory>
#include <random>

namespace qm::test {

struct ScriptedWords {
    std::deque<uint32_t> next;
    std::mt19937 fallback{12345};
    size_t drawn = 0;

    static uint32_t integer(int k, int lower) { return uint32_t(k - lower); }
    static uint32_t closed(double x, double a, double b)
    {
        if (b <= a)
            return 0;
        return uint32_t(std::llround((x - a) / (b - a) * 4294967295.0));
    }
    static uint32_t halfOpen(double x, double a, double b)
    {
        return uint32_t(std::floor((x - a) / (b - a) * 4294967296.0));
    }
};

// An AnimationRandom reading from `words` (kept alive by the source).
inline AnimationRandom scripted(const std::shared_ptr<ScriptedWords>& words)
{
    return AnimationRandom([words] {
        words->drawn++;
        if (words->next.empty())
            return uint32_t(words->fallback());
        uint32_t w = words->next.front();
        words->next.pop_front();
        return w;
    });
}

// Every draw at the same fraction of its range (0 gives the lower ends).
inline AnimationRandom constantFraction(double fraction)
{
    uint32_t w = uint32_t(std::floor(fraction * 4294967295.0));
    return AnimationRandom([w] { return w; });
}

} // namespace qm::test
