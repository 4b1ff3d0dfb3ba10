/*
 * Converts between ticks and calendar fields by way of a day number that is 0 on 0001-01-01, and
 * supplies two sources of ticks. SystemWallClock takes the local calendar fields and sends them
 * through ToTicks, so the zone's offset is part of the result and the ticks jump when daylight
 * saving time starts or ends. ManualWallClock holds an atomic count that changes only by its own
 * calls.
 */
#include "platform/time/wall_clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {
namespace {

// Howard Hinnant's days_from_civil / civil_from_days, counted from 0001-01-01 instead of 1970.
constexpr int64_t kDaysFrom0001To1970 = 719'162;

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 400) is -1, not 0. Remainders
// thus stay non-negative for dates before the start of the count.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so that a leap day comes last; January and February belong to the
    // year before.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                   // [0, 399]
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // For 0001-01-01 the year becomes 0 and doe is 306, so the sum is 306 - 719468 + 719162 = 0.
    return era * 146097 + doe - 719468 + kDaysFrom0001To1970;
}

struct Civil {
    int64_t year, month, day;
};

constexpr Civil CivilFromDays(int64_t days) {
    const int64_t z = days - kDaysFrom0001To1970 + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days so that 365 divides evenly into years. The last day of an era,
    // 146096, gives (146096 - 100 + 4 - 1) / 365 = 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0, so 10 and 11 are January and February, for which the
    // returned year goes up by one.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2), month, day};
}

static_assert(DaysFromCivil(1, 1, 1) == 0);
static_assert(DaysFromCivil(1970, 1, 1) * WallClock::TicksPerDay == WallClock::UnixEpochTicks);

}  // namespace

TimeOfDay WallClock::Now() const {
    return FromTicks(NowTicks());
}

TimeOfDay WallClock::FromTicks(int64_t ticks) {
    // Rounding down keeps inDay within the day: tick -1 is the last tick of day -1.
    const int64_t days = FloorDiv(ticks, TicksPerDay);
    const int64_t inDay = ticks - days * TicksPerDay;
    const Civil civil = CivilFromDays(days);
    const int64_t seconds = inDay / TicksPerSecond;
    TimeOfDay t;
    t.year = static_cast<int>(civil.year);
    t.month = static_cast<int>(civil.month);
    t.day = static_cast<int>(civil.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    // A millisecond is 10,000 ticks, so 12,345,678 ticks into a day give second 1 and millisecond
    // 234.
    t.millisecond = static_cast<int>(inDay % TicksPerSecond / (TicksPerSecond / 1000));
    return t;
}

int64_t WallClock::ToTicks(const TimeOfDay& t) {
    const int64_t seconds = DaysFromCivil(t.year, t.month, t.day) * 86'400 +
                            int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
    return seconds * TicksPerSecond + int64_t{t.millisecond} * (TicksPerSecond / 1000);
}

int64_t SystemWallClock::NowTicks() const {
    // The local calendar fields of now (the zone's offset and daylight saving time included),
    // plus the fraction of the second from the same reading.
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
    // Rounded down, so the fraction left over is not negative even before 1970.
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const std::time_t unixSeconds = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&unixSeconds, &local);
    const TimeOfDay t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    // Nanoseconds to ticks: a quarter second leaves 250,000,000 ns, which adds 2,500,000.
    return ToTicks(t) + (sinceEpoch - wholeSeconds).count() / 100;
}

ManualWallClock::ManualWallClock(int64_t ticks) : m_Ticks(ticks) {}

void ManualWallClock::Set(int64_t ticks) {
    m_Ticks.store(ticks);
}

void ManualWallClock::AdvanceSeconds(double seconds) {
    // One atomic step, so advances from several threads add up; 0.5 seconds adds 5,000,000 ticks.
    m_Ticks.fetch_add(static_cast<int64_t>(std::llround(seconds * TicksPerSecond)));
}

int64_t ManualWallClock::NowTicks() const {
    return m_Ticks.load();
}

}  // namespace platform
