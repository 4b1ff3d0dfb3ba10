/*
 * Adds echo and reverb to a finished sound in place, keeping the dry signal at full level and
 * mixing the effect on top. Neither effect lengthens the buffer, so whatever rings past its end is
 * lost; the tail functions tell how many seconds of silence hold the decay. Each tail is worked
 * out from the same delays and feedback as its effect, so the two must be changed together.
 */
#include "tools/synth/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {
namespace {

// Delays in samples, all different so that the repeats of the combs do not fall together. The
// longest must stay last, because the tail is computed from index 3.
constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
constexpr int kAllpassLengths[2] = {556, 441};
constexpr int kStereoOffset = 23;

// Runs from 0.7 to 0.95, so it stays below 1 and the combs die away. A size of 0.5 gives 0.825.
double ReverbFeedback(const Reverb& r) {
    return 0.7 + 0.25 * std::clamp(r.size, 0.0, 1.0);
}

}  // namespace

double OnePole(double hz) {
    // The cutoff is held below half the sample rate; at that limit the coefficient is about 0.94.
    return 1 - std::exp(-2 * kPi * std::min(hz, 0.45 * kSampleRate) / kSampleRate);
}

double EchoTail(const Echo& e) {
    if (e.feedback <= 0) return e.delay;
    // Counts the repeats until the level is under 1e-4. With feedback 0.5 that is 13.3, plus 1 and
    // rounded up: 15 delays.
    return e.delay * std::ceil(std::log(1e-4) / std::log(e.feedback) + 1);
}

void ApplyEcho(const Echo& e, Audio& audio) {
    // At least one sample, because the loop below reads wet values that must already be computed.
    const auto delay =
        static_cast<std::size_t>(std::max<std::int64_t>(1, std::llround(e.delay * kSampleRate)));
    // Zero turns a filter off: a low-pass coefficient of 1 passes its input unchanged, and a
    // high-pass coefficient of 0 leaves nothing to subtract.
    const double coef = e.lowpass > 0 ? OnePole(e.lowpass) : 1;
    const double hpCoef = e.highpass > 0 ? OnePole(e.highpass) : 0;
    for (auto& x : audio.channels) {
        std::vector<float> send(x.size(), 0.0f);
        double hp = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            hp += hpCoef * (x[i] - hp);
            send[i] = static_cast<float>(x[i] - hp);
        }
        std::vector<float> wet(x.size(), 0.0f);
        double lp = 0;
        for (std::size_t i = delay; i < x.size(); ++i) {
            // The low-pass sits inside the feedback path, so a repeat is filtered again on every
            // round.
            lp += coef * (send[i - delay] + e.feedback * wet[i - delay] - lp);
            wet[i] = static_cast<float>(lp);
        }
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(e.mix) * wet[i];
    }
}

double ReverbTail(const Reverb& r) {
    // The slowest comb has 1379 samples. At feedback 0.7 it needs about 25.8 rounds, some 35,600
    // samples, before the all-pass delays are added.
    const double combs =
        (kCombLengths[3] + kStereoOffset) * std::log(1e-4) / std::log(ReverbFeedback(r));
    return (combs + kAllpassLengths[0] + kAllpassLengths[1]) / kSampleRate;
}

void ApplyReverb(const Reverb& r, Audio& audio) {
    const std::size_t frames = audio.Frames();
    // The mono mix is taken before any channel is changed, so every channel's reverb is fed the
    // same dry signal.
    std::vector<float> input(frames, 0.0f);
    for (const auto& c : audio.channels)
        for (std::size_t i = 0; i < frames; ++i)
            input[i] += c[i] / static_cast<float>(audio.channels.size());
    const double feedback = ReverbFeedback(r);
    const double damp = std::clamp(r.damping, 0.0, 0.95);
    for (std::size_t ch = 0; ch < audio.channels.size(); ++ch) {
        const int offset = ch == 0 ? 0 : kStereoOffset;
        std::vector<double> wet(frames, 0.0);
        for (int length : kCombLengths) {
            std::vector<double> line(static_cast<std::size_t>(length + offset), 0.0);
            std::size_t at = 0;
            double store = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                // Reading the slot before overwriting it makes the delay exactly the length of the
                // line.
                const double out = line[at];
                store = out * (1 - damp) + store * damp;
                line[at] = input[i] + store * feedback;
                wet[i] += 0.25 * out;
                if (++at == line.size()) at = 0;
            }
        }
        for (int length : kAllpassLengths) {
            std::vector<double> line(static_cast<std::size_t>(length + offset), 0.0);
            std::size_t at = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                const double delayed = line[at];
                // The line must be fed before the next statement replaces the wet sample it reads.
                line[at] = wet[i] + delayed * 0.5;
                wet[i] = delayed - wet[i];
                if (++at == line.size()) at = 0;
            }
        }
        auto& x = audio.channels[ch];
        for (std::size_t i = 0; i < frames; ++i) x[i] += static_cast<float>(r.mix * wet[i]);
    }
}

}  // namespace synth
