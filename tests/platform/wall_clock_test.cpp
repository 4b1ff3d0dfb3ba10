/*
 * Checks the conversion between calendar fields and 100-nanosecond ticks counted from 1 January of
 * year 1, then the clocks built on it. The conversion is compared with fixed reference values,
 * leap-year lengths and a day-by-day walk. The manual clock is tested for exact steps and for use
 * from several threads. The system clock is bracketed between other time readings, since its exact
 * value can't be known in advance.
 */
#include "platform/time/wall_clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Reference tick counts computed independently (Python's datetime; they match .NET's
// DateTime(...).Ticks).
struct Known {
    TimeOfDay time;
    int64_t ticks;
};

// One day is 864'000'000'000 ticks, so 31 December of year 1, 364 days in, is 314'496'000'000'000.
// The first and last rows are the ends of the tested range.
const Known kKnown[] = {
    {{1, 1, 1, 0, 0, 0, 0}, 0},
    {{1, 12, 31, 0, 0, 0, 0}, 314'496'000'000'000},
    {{1900, 2, 28, 0, 0, 0, 0}, 599'316'192'000'000'000},
    {{1900, 3, 1, 0, 0, 0, 0}, 599'317'056'000'000'000},  // 1900 is not a leap year
    {{1970, 1, 1, 0, 0, 0, 0}, 621'355'968'000'000'000},
    {{2000, 1, 1, 0, 0, 0, 0}, 630'822'816'000'000'000},
    {{2000, 2, 29, 0, 0, 0, 0}, 630'873'792'000'000'000},  // 2000 is
    {{2000, 3, 1, 0, 0, 0, 0}, 630'874'656'000'000'000},
    {{2024, 2, 29, 12, 0, 0, 500}, 638'448'048'005'000'000},
    {{2026, 12, 22, 19, 30, 5, 0}, 639'335'646'050'000'000},
    {{9999, 12, 31, 23, 59, 59, 999}, 3'155'378'975'999'990'000},
};

TEST(WallClock, KnownDatesConvertBothWays) {
    for (const Known& known : kKnown) {
        EXPECT_EQ(WallClock::ToTicks(known.time), known.ticks) << known.time.year;
        EXPECT_EQ(WallClock::FromTicks(known.ticks), known.time) << known.ticks;
    }
    EXPECT_EQ(WallClock::UnixEpochTicks, WallClock::ToTicks({1970, 1, 1}));
}

TEST(WallClock, LeapYearsHaveTheRightLengths) {
    // The distance between two New Year's Days in whole days, so a misplaced leap day shows up as
    // 365 against 366.
    const auto yearLength = [](int year) {
        return (WallClock::ToTicks({year + 1, 1, 1}) - WallClock::ToTicks({year, 1, 1})) /
               WallClock::TicksPerDay;
    };
    EXPECT_EQ(yearLength(1900), 365);
    EXPECT_EQ(yearLength(2000), 366);
    EXPECT_EQ(yearLength(2023), 365);
    EXPECT_EQ(yearLength(2024), 366);
    EXPECT_EQ(yearLength(2100), 365);
    // One tick before 1 March falls on the last day of February, whatever its length.
    EXPECT_EQ(WallClock::FromTicks(WallClock::ToTicks({2000, 3, 1}) - 1).day, 29);
    EXPECT_EQ(WallClock::FromTicks(WallClock::ToTicks({1900, 3, 1}) - 1).day, 28);
}

TEST(WallClock, EveryDayOfFourHundredYearsRoundTrips) {
    int64_t ticks = WallClock::ToTicks({1800, 1, 1});
    TimeOfDay previous = WallClock::FromTicks(ticks);
    // 400 years hold 400 * 365 + 97 = 146097 days. Day 0 is read before the loop, so counting from
    // 1 ends on 31 December 2199.
    for (int day = 1; day < 146097; ++day) {
        ticks += WallClock::TicksPerDay;
        const TimeOfDay t = WallClock::FromTicks(ticks);
        ASSERT_EQ(WallClock::ToTicks(t), ticks);
        // Exactly one of these steps must fit, so a repeated or skipped day number within a month
        // fails at once.
        const bool nextDay =
            t.year == previous.year && t.month == previous.month && t.day == previous.day + 1;
        const bool nextMonth =
            t.year == previous.year && t.month == previous.month + 1 && t.day == 1;
        const bool nextYear = t.year == previous.year + 1 && t.month == 1 && t.day == 1;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << t.year << "-" << t.month << "-" << t.day;
        previous = t;
    }
    EXPECT_EQ(previous.year, 2199);
    EXPECT_EQ(previous.month, 12);
    EXPECT_EQ(previous.day, 31);
}

TEST(WallClock, TimeOfDayFieldsAndSubMillisecondTicks) {
    // A millisecond is 10'000 ticks, so 4567 more stay below the next one and are dropped by
    // FromTicks.
    const int64_t ticks = WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 123}) + 4567;
    const TimeOfDay t = WallClock::FromTicks(ticks);
    EXPECT_EQ(t, (TimeOfDay{2026, 12, 22, 19, 30, 5, 123}));
}

TEST(WallClock, ManualClockMovesOnlyWhenTold) {
    ManualWallClock clock(WallClock::ToTicks({2026, 12, 22, 19, 30, 5}));
    EXPECT_EQ(clock.Now(), (TimeOfDay{2026, 12, 22, 19, 30, 5, 0}));
    clock.AdvanceSeconds(3600 * 5);
    EXPECT_EQ(clock.Now(), (TimeOfDay{2026, 12, 23, 0, 30, 5, 0}));
    clock.AdvanceSeconds(0.25);
    EXPECT_EQ(clock.Now().millisecond, 250);
    clock.AdvanceSeconds(-0.25);
    clock.Set(0);
    EXPECT_EQ(clock.NowTicks(), 0);
    // Tick 0 is 1 January of year 1, so a default TimeOfDay must hold year, month and day 1 rather
    // than zeros.
    EXPECT_EQ(clock.Now(), TimeOfDay{});
}

TEST(WallClock, SystemClockIsLocalTime) {
    // The bounds come from the same precise clock: time() reads a coarse one that can still be
    // in the previous second.
    const auto unixNow = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    const SystemWallClock clock;
    const std::time_t before = unixNow();
    const int64_t ticks = clock.NowTicks();
    const std::time_t after = unixNow();
    std::tm local{};
    localtime_r(&before, &local);
    // Built from whole seconds, so it is the earliest value the reading can have. The reading may
    // lie up to a second past it even when before equals after, hence the + 1 in the upper bound.
    const int64_t expected =
        WallClock::ToTicks({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec});
    EXPECT_GE(ticks, expected);
    EXPECT_LT(ticks, expected + (after - before + 1) * WallClock::TicksPerSecond);
    const TimeOfDay now = clock.Now();
    EXPECT_GE(now.year, 2024);
}

TEST(WallClock, SystemClockFollowsTheTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the string that getenv returned; later, old is only
    // tested for null.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const int64_t utc = SystemWallClock().NowTicks();
    ::setenv("TZ", "ICT-7", 1);  // Indochina Time, UTC+7, no daylight saving time
    ::tzset();
    // POSIX zone strings count the offset west of Greenwich, so "ICT-7" is seven hours ahead of
    // UTC.
    const int64_t hanoi = SystemWallClock().NowTicks();
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // With the seven hours taken off, only the time that passed between the two readings is left.
    const int64_t difference = hanoi - utc - 7 * 3600 * WallClock::TicksPerSecond;
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 2 * WallClock::TicksPerSecond);
    const auto unixNow = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // A microsecond is ten ticks.
    EXPECT_LT(std::llabs(utc - (WallClock::UnixEpochTicks + unixNow * 10)),
              2 * WallClock::TicksPerSecond);
}

TEST(WallClockThreaded, ManualClockIsSafeToShare) {
    ManualWallClock clock(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&clock] {
            for (int i = 0; i < 1000; ++i) {
                clock.AdvanceSeconds(1);
                (void)clock.Now();
            }
        });
    for (auto& thread : threads) thread.join();
    // Four threads add 1000 seconds each, so a lost update would leave the sum short.
    EXPECT_EQ(clock.NowTicks(), 4000 * WallClock::TicksPerSecond);
}

}  // namespace
}  // namespace platform
