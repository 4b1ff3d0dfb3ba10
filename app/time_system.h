#pragma once

#include <cstdint>

/// The local clock time at which the profile was created; the treasure chest counts from it.
class TimeSystem {
public:
    /// Hours; a loaded record always starts again from 4.
    int32_t timeRemaining = 4;
    /// Day of the month, 1 to 31 (0 when not set).
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;

    /// The stored keys, in order.
    template <class V>
    void Fields(V& v) {
        v("timeRemaining", timeRemaining);
        v("day", day);
        v("hour", hour);
        v("minute", minute);
        v("second", second);
    }
};
