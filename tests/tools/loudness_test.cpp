#include "tools/synth/loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

/// A sine of `hz` for `seconds`, one channel per amplitude.
synth::Audio Tone(double hz, double seconds, std::initializer_list<double> amplitudes,
                  double phase = 0) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * synth::kSampleRate));
    synth::Audio audio;
    for (double a : amplitudes) {
        std::vector<float> x(frames);
        for (std::size_t i = 0; i < frames; ++i)
            x[i] = static_cast<float>(
                a * std::sin(2 * synth::kPi * hz * static_cast<double>(i) / synth::kSampleRate +
                             phase));
        audio.channels.push_back(std::move(x));
    }
    return audio;
}

// Reference readings of a broadcast loudness meter (ffmpeg's ebur128, mono as dual mono) for the
// same tones: the ear's weighting, the speakers a mono sound reaches, and the window.
TEST(SynthLoudness, ReadsTonesAsABroadcastMeterDoes) {
    struct Case {
        const char* what;
        synth::Audio audio;
        double lufs;
    };
    const Case cases[] = {
        {"997 Hz, mono on both speakers", Tone(997, 2, {0.5}), -6.0},
        {"997 Hz, left speaker only", Tone(997, 2, {0.5, 0}), -9.0},
        {"40 Hz rumble weighs less", Tone(40, 2, {0.5}), -12.3},
        {"100 Hz", Tone(100, 2, {0.5}), -7.8},
        {"5 kHz presence weighs more", Tone(5000, 2, {0.5}), -2.7},
        {"10 kHz", Tone(10000, 2, {0.5}), -2.7},
        {"a 40 ms tick fills a tenth of the window", Tone(997, 0.04, {0.5}), -16.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(synth::MomentaryMax(c.audio), c.lufs, 0.15) << c.what;
}

TEST(SynthLoudness, LoopLeavesItsSilenceOutAndRunsAcrossTheSeam) {
    // Half a loop of tone, half of silence: the silent blocks are gated out and the ones across
    // the tone's ends count at what they hold (7 whole blocks and 6 partly full of 20: 10/13 of
    // the tone's power), however the tone sits against the seam.
    synth::Audio loop = Tone(997, 2, {0.5, 0.5});
    for (auto& c : loop.channels)
        for (std::size_t i = c.size() / 2; i < c.size(); ++i) c[i] = 0;
    const double steady = synth::LoopLoudness(Tone(997, 2, {0.5, 0.5}));
    EXPECT_NEAR(steady, -6.0, 0.1);
    const double halved = synth::LoopLoudness(loop);
    EXPECT_NEAR(halved, steady + 10 * std::log10(10.0 / 13), 0.02);
    for (auto& c : loop.channels) std::rotate(c.begin(), c.begin() + 7 * 4410, c.end());
    EXPECT_NEAR(synth::LoopLoudness(loop), halved, 0.01);
    EXPECT_EQ(synth::LoopLoudness(Tone(997, 1, {0, 0})), -200);
}

TEST(SynthLoudness, TruePeakFindsThePeaksBetweenSamples) {
    // A quarter of the sample rate, shifted by an eighth of a turn, looped so that no edge
    // rings: every sample lands at 0.707 of the wave's height, whose crests fall between them.
    const synth::Audio between = Tone(synth::kSampleRate / 4.0, 0.2, {1}, synth::kPi / 4);
    EXPECT_NEAR(between.Peak(), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(synth::ToDb(synth::TruePeak(between, true)), 0.0, 0.05);
    // A crest on a sample reads as itself.
    const synth::Audio on = Tone(synth::kSampleRate / 4.0, 0.2, {0.5}, synth::kPi / 2);
    EXPECT_NEAR(synth::TruePeak(on, true), 0.5, 0.005);
    // A wave that starts at full height overshoots as it leaves silence.
    EXPECT_GT(synth::TruePeak(between, false), synth::TruePeak(between, true));
    // A loop's seam is a point like any other: a saw's drop overshoots between its samples
    // wherever the loop starts.
    synth::Audio saw;
    saw.channels.push_back(std::vector<float>(400));
    for (std::size_t i = 0; i < 400; ++i)
        saw.channels[0][i] = static_cast<float>(static_cast<double>(i) / 399 - 0.5);
    const double seamAtTheDrop = synth::TruePeak(saw, true);
    auto& x = saw.channels[0];
    std::rotate(x.begin(), x.begin() + 200, x.end());
    EXPECT_NEAR(synth::TruePeak(saw, true), seamAtTheDrop, 1e-6);
    EXPECT_GT(seamAtTheDrop, 1.05 * saw.Peak());
}

}  // namespace
