/*
 * Maps raw 32-bit engine draws onto integer and float ranges with plain arithmetic.
 */
#include "platform/time/random.h"

namespace platform {

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened first, because b - a can overflow int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales the draw without a modulo: with span 10, a draw of 2^31 gives 5.
    const uint64_t pick = (static_cast<uint64_t>(m_Engine()) * span) >> 32;
    return static_cast<int>(a + static_cast<int64_t>(pick));
}

float Random::Range(float a, float b) {
    const double unit = static_cast<double>(m_Engine()) / 4294967295.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * unit);
}

}  // namespace platform
