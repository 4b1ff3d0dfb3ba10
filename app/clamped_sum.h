#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

/// `value` + `change` for the profile's 32-bit balances and counters, held at the ends of their
/// range instead of wrapping: a stored balance near the limit must not turn into a debt.
inline int32_t ClampedSum(int32_t value, int64_t change) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Any change past the whole range of the field ends at the same end of it.
    change = std::clamp<int64_t>(change, kMin - kMax, kMax - kMin);
    return static_cast<int32_t>(std::clamp<int64_t>(value + change, kMin, kMax));
}
