#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The arithmetic of the timed rewards' countdowns: the seconds left of a wait, its labels and
/// the price of skipping it. Pure, so that any thread may use it.
namespace ChestCountdown {

/// Ticks of 100 ns in a millisecond.
inline constexpr uint64_t kTicksPerMs = 10000;

/// Seconds left of a wait of `msToWait` begun at `last`, at `now` (both in local ticks). The
/// difference is unsigned: a start later than now (a clock set back) has long run out.
float SecondsLeft(uint64_t now, uint64_t last, float msToWait);

/// "1h 59m": the seconds rounded to whole ones first, then split; nothing below zero.
std::string HoursMinutes(float seconds);
/// "5m 00s": the same, split into minutes and seconds, so 299.6 s is "5m 00s", never "4m 60s".
std::string MinutesSeconds(float seconds);
/// "23h : 30m", the time-remaining label's form: whole hours and minutes, no leading zeros.
std::string HoursColonMinutes(int64_t seconds);

/// Diamonds that open a wait of `msToWait` at once with `secondsLeft` to go: `wholePrice` for
/// the whole wait, falling in proportion, truncated; never below 0 nor above `wholePrice`, and 0
/// for a wait that is over or has no length.
int OpenNowPrice(float secondsLeft, float msToWait, int wholePrice);

/// Stored ticks ("LastChestOpen"): decimal digits of an unsigned 64-bit number, else empty.
std::optional<uint64_t> ParseTicks(std::string_view text);

/// Seconds from `nowSecondOfDay` to the next time the clock shows `stored` seconds of the day
/// (either may lie outside one day: both are taken modulo a day); 0 up to 86399.
int64_t SecondsUntilTimeOfDay(int64_t stored, int64_t nowSecondOfDay);

}  // namespace ChestCountdown
