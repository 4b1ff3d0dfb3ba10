/*
 * Turns ticks and durations into seconds left, label text and a skip price, keeping no state
 * between calls. SecondsLeft may go below zero once a wait is over; the labels and OpenNowPrice
 * treat that as zero, so callers can pass its result straight on.
 */
#include "rewards/chest_countdown.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ChestCountdown {

namespace {

// Whole seconds, halves away from zero; nothing below zero, and no overflow for absurd values.
int64_t WholeSeconds(float seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    constexpr float kCap = 1e12f;
    return static_cast<int64_t>(std::lround(static_cast<double>(seconds < kCap ? seconds : kCap)));
}

std::string TwoParts(int64_t high, const char* highUnit, int64_t low, const char* lowUnit) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld%s %02lld%s", static_cast<long long>(high), highUnit,
                  static_cast<long long>(low), lowUnit);
    return text;
}

}  // namespace

float SecondsLeft(uint64_t now, uint64_t last, float msToWait) {
    // If `last` is one tick after `now`, the difference wraps to nearly 2^64 ticks, about 1.8e15
    // ms, and the result falls far below zero.
    const uint64_t elapsedMs = (now - last) / kTicksPerMs;
    return (msToWait - static_cast<float>(elapsedMs)) / 1000.0f;
}

std::string HoursMinutes(float seconds) {
    // Rounding before the split lets the carry reach the hours: 7199.6 becomes 7200 and reads "2h
    // 00m".
    const int64_t s = WholeSeconds(seconds);
    return TwoParts(s / 3600, "h", s % 3600 / 60, "m");
}

std::string MinutesSeconds(float seconds) {
    const int64_t s = WholeSeconds(seconds);
    return TwoParts(s / 60, "m", s % 60, "s");
}

std::string HoursColonMinutes(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return std::to_string(seconds / 3600) + "h : " + std::to_string(seconds % 3600 / 60) + "m";
}

int OpenNowPrice(float secondsLeft, float msToWait, int wholePrice) {
    if (wholePrice <= 0) return 0;
    const float wait = msToWait / 1000.0f;
    // Written as negated comparisons so that NaN gives 0 too.
    if (!(wait > 0) || !(secondsLeft > 0)) return 0;
    if (secondsLeft >= wait) return wholePrice;
    // Multiplied first, so that exactly half or a twentieth of the wait is a whole price.
    return static_cast<int>(secondsLeft * static_cast<float>(wholePrice) / wait);
}

std::optional<uint64_t> ParseTicks(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // Trailing text is refused as well: "12x" parses as 12 but stops short of the end.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

int64_t SecondsUntilTimeOfDay(int64_t stored, int64_t nowSecondOfDay) {
    constexpr int64_t kDay = 86400;
    // The remainder keeps the sign of the difference: from 82800 to 3600 it is -79200, and adding
    // a day gives 7200, two hours across midnight.
    const int64_t left = (stored - nowSecondOfDay) % kDay;
    return left < 0 ? left + kDay : left;
}

}  // namespace ChestCountdown
