#pragma once

#include <cstdint>
#include <random>

namespace platform {

/// The seeded random source of a world. Its ranges do not depend on the standard library's
/// distributions, so a seed plays the same on every machine.
class Random {
public:
    /// Seeds the source; the same seed gives the same numbers.
    explicit Random(uint32_t seed = 1) : m_Engine(seed) {}
    /// Reseeds the source.
    void Seed(uint32_t seed) { m_Engine.seed(seed); }
    /// A whole number in [a, b); `a` when the range is empty.
    int Range(int a, int b);
    /// A number in [a, b], both ends included.
    float Range(float a, float b);
    /// A number in [0, 1], both ends included.
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937 m_Engine;
};

}  // namespace platform
