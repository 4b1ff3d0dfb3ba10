#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

/// A calendar date and time of day (local time), as the wall clock shows it.
struct TimeOfDay {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const TimeOfDay&) const = default;
};

/// The local wall clock as .NET-style ticks (100 ns since 0001-01-01 00:00 of the proleptic
/// Gregorian calendar, LOCAL time) and as a time of day. Injectable: the game takes a WallClock&,
/// tests hand it a ManualWallClock.
class WallClock {
public:
    virtual ~WallClock() = default;
    /// Local time now in ticks of 100 ns since 0001-01-01. Thread safe.
    virtual int64_t NowTicks() const = 0;
    /// Local time now as a date and time of day (= FromTicks(NowTicks())). Thread safe.
    TimeOfDay Now() const;
    /// True for a clock that moves only when told to (tests, QA runs from a fixed start); the
    /// world's periodic timers then follow game time too.
    virtual bool IsFixed() const { return false; }

    /// Ticks in one second (and TicksPerSecond / 1000 in a millisecond).
    static constexpr int64_t TicksPerSecond = 10'000'000;
    /// Ticks in one day.
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    /// Ticks of 1970-01-01 00:00 (the Unix epoch).
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
    /// The date and time of `ticks` (ticks finer than a millisecond are dropped; negative ticks
    /// give dates before year 1 of the proleptic calendar).
    static TimeOfDay FromTicks(int64_t ticks);
    /// The ticks of `t`; fields are expected in their usual ranges (month 1-12, day 1-31, ...).
    static int64_t ToTicks(const TimeOfDay& t);
};

/// The device's clock in its local time zone (localtime_r, so daylight saving time applies).
class SystemWallClock final : public WallClock {
public:
    /// Local time now. Thread safe.
    int64_t NowTicks() const override;
};

/// A clock that only moves when told to; for tests. Thread safe (atomic).
class ManualWallClock final : public WallClock {
public:
    /// Starts at `ticks`.
    explicit ManualWallClock(int64_t ticks);
    /// Jumps to `ticks`.
    void Set(int64_t ticks);
    /// Moves by `seconds` (may be negative), rounded to the nearest tick.
    void AdvanceSeconds(double seconds);
    /// The current ticks.
    int64_t NowTicks() const override;
    /// Always true.
    bool IsFixed() const override { return true; }

private:
    std::atomic<int64_t> m_Ticks;
};

}  // namespace platform
