#include "tools/synth/loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace synth {
namespace {

constexpr double kAbsoluteGate = -70;  // LUFS: blocks this quiet are silence
constexpr double kRelativeGate = -10;  // LU under the loudness of the blocks above silence
constexpr int kOversample = 4;
constexpr int kTaps = 12;  // per phase of the interpolator

/// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double Step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/// The ear's weighting: a shelf that lifts the presence range by 4 dB, then a high-pass that
/// drops the rumble the ear barely hears. Both from their analogue prototypes at our rate.
std::array<Biquad, 2> KWeighting() {
    const double fs = kSampleRate;
    double k = std::tan(kPi * 1681.974450955533 / fs);
    double q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                       (1 - k / q + k * k) / a0};
    k = std::tan(kPi * 38.13547087602444 / fs);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const Biquad highpass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    return {shelf, highpass};
}

/// Weighted power per frame, summed over the speakers. A loop is filtered over two passes and
/// the second kept, so the filters start as they would in an endless repetition.
std::vector<double> WeightedPower(const Audio& audio, bool loop) {
    const std::size_t n = audio.Frames();
    // A mono sound plays on both speakers.
    const double speakers = audio.channels.size() == 1 ? 2 : 1;
    std::vector<double> power(n, 0.0);
    for (const auto& c : audio.channels) {
        std::array<Biquad, 2> k = KWeighting();
        auto filter = [&k](double x) { return k[1].Step(k[0].Step(x)); };
        if (loop)
            for (float s : c) filter(s);
        for (std::size_t i = 0; i < n; ++i) {
            const double z = filter(c[i]);
            power[i] += speakers * z * z;
        }
    }
    return power;
}

double ToLufs(double meanPower) {
    return meanPower > 0 ? -0.691 + 10 * std::log10(meanPower) : -200;
}

std::size_t WindowFrames() {
    return static_cast<std::size_t>(std::lround(kLoudnessWindow * kSampleRate));
}

/// Windowed-sinc weights for the points a quarter, a half and three quarters between samples.
const std::array<std::array<double, kTaps>, kOversample - 1>& Interpolator() {
    static const auto table = [] {
        std::array<std::array<double, kTaps>, kOversample - 1> h{};
        constexpr double half = kTaps / 2;
        for (int p = 1; p < kOversample; ++p) {
            const double d = static_cast<double>(p) / kOversample;
            for (int j = 0; j < kTaps; ++j) {
                const double t = d - (j - half + 1);  // distance to sample n + j - 5
                const double sinc = std::sin(kPi * t) / (kPi * t);
                const double window = 0.5 + 0.5 * std::cos(kPi * t / half);
                h[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(j)] = sinc * window;
            }
        }
        return h;
    }();
    return table;
}

}  // namespace

double MomentaryMax(const Audio& audio) {
    const std::vector<double> power = WeightedPower(audio, false);
    const std::size_t n = power.size();
    std::vector<double> sum(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + power[i];
    const std::size_t window = WindowFrames();
    const std::size_t hop = kSampleRate / 100;
    double loudest = 0;
    // Every 10 ms, from the window that just reaches the start to the one that just leaves it.
    for (std::size_t end = hop; end < n + window; end += hop) {
        const std::size_t lo = end > window ? end - window : 0;
        const std::size_t hi = std::min(end, n);
        if (lo >= hi) continue;
        loudest = std::max(loudest, (sum[hi] - sum[lo]) / static_cast<double>(window));
    }
    return ToLufs(loudest);
}

double LoopLoudness(const Audio& audio) {
    const std::vector<double> power = WeightedPower(audio, true);
    const std::size_t n = power.size();
    if (n == 0) return -200;
    std::vector<double> sum(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + power[i];
    const std::size_t window = WindowFrames();
    // Sum of `window` frames from `start`, running on round the loop.
    auto windowSum = [&](std::size_t start) {
        double total = static_cast<double>(window / n) * sum[n];
        const std::size_t rest = window % n;
        const std::size_t end = start + rest;
        total += end <= n ? sum[end] - sum[start] : sum[n] - sum[start] + sum[end - n];
        return total;
    };
    // Blocks overlap by three quarters; as many start in the loop as fit one every 100 ms.
    const std::size_t hop = window / 4;
    std::vector<double> blocks;
    for (std::size_t start = 0; start < n; start += hop)
        blocks.push_back(windowSum(start) / static_cast<double>(window));
    auto gatedMean = [&](double gate) {
        double total = 0;
        std::size_t count = 0;
        for (double b : blocks) {
            if (ToLufs(b) <= gate) continue;
            total += b;
            ++count;
        }
        return count ? total / static_cast<double>(count) : 0.0;
    };
    const double aboveSilence = gatedMean(kAbsoluteGate);
    if (aboveSilence <= 0) return -200;
    return ToLufs(gatedMean(std::max(kAbsoluteGate, ToLufs(aboveSilence) + kRelativeGate)));
}

double Loudness(const Audio& audio, bool loop) {
    return loop ? LoopLoudness(audio) : MomentaryMax(audio);
}

double TruePeak(const Audio& audio, bool loop) {
    const auto& h = Interpolator();
    constexpr std::size_t before = kTaps / 2 - 1, after = kTaps / 2;
    double peak = 0;
    for (const auto& c : audio.channels) {
        const std::size_t n = c.size();
        if (n == 0) continue;
        // The samples with what sounds around them: silence, or the loop's other end.
        std::vector<double> x(n + before + after, 0.0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const std::size_t from = (i + n * (before + 1) - before) % n;
            if (loop || (i >= before && i < before + n)) x[i] = c[from];
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double* around = &x[i];
            peak = std::max(peak, std::fabs(around[before]));
            for (const auto& phase : h) {
                double y = 0;
                for (std::size_t j = 0; j < static_cast<std::size_t>(kTaps); ++j)
                    y += phase[j] * around[j];
                peak = std::max(peak, std::fabs(y));
            }
        }
    }
    return peak;
}

}  // namespace synth
