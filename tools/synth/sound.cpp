/*
 * Renders one Sound into float samples. Render sizes a buffer for the last voice and the effect
 * tails, adds each voice into it through RenderVoice, and runs echo and then reverb over the mix.
 * A loop is then folded onto its own length, while a one-shot has its offset removed and is
 * trimmed and faded. Gain comes last, because the measurements must see the final shape. Envelope
 * gives both the level of a note over time and, through Length, the number of samples RenderVoice
 * computes, so the two must agree.
 */
#include "tools/synth/sound.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/effects.h"
#include "tools/synth/loudness.h"

namespace synth {
namespace {

/// Small deterministic noise source (xorshift32); never seeded with zero.
class Noise {
public:
    // Zero is the one state xorshift cannot leave: shifting and xoring zero gives zero again, so
    // it is replaced by a fixed nonzero value.
    explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 0x9e3779b9u) {}
    /// Next sample, uniform in [-1, 1).
    float Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<float>(static_cast<double>(m_State) / 2147483648.0 - 1.0);
    }

private:
    std::uint32_t m_State;
};

/// Correction that rounds off a hard edge at phase 0 (polyBLEP), so square and saw do not alias.
double PolyBlep(double t, double dt) {
    // Just after the edge the correction runs from -1 at t = 0 to 0 at t = dt; just before it,
    // from 0 up to 1. A square therefore passes through 0 at its edge: 1 - 1 after it and -1 + 1
    // before it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

/// One period of `wave` at phase 0..1 with phase step `dt` (frequency / sample rate).
double Oscillate(Wave wave, double phase, double dt, Noise& noise) {
    // A step below one half keeps PolyBlep's two windows, each dt wide, from overlapping.
    dt = std::clamp(dt, 1e-9, 0.45);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * phase);
        case Wave::Triangle: {
            // The quarter-period shift makes the triangle start like the sine: 0 at phase 0, 1 at
            // 0.25 and -1 at 0.75.
            double p = phase + 0.25;
            p -= std::floor(p);
            return 1 - 4 * std::fabs(p - 0.5);
        }
        case Wave::Square: {
            double p2 = phase + 0.5;
            p2 -= std::floor(p2);
            return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(p2, dt);
        }
        case Wave::Saw:
            return 2 * phase - 1 - PolyBlep(phase, dt);
        case Wave::Noise:
            return noise.Next();
    }
    return 0;
}

/// Adds `voice` into `out` (which must already be long enough for it).
void RenderVoice(const Voice& v, Audio& out) {
    const std::int64_t first = std::llround(v.start * kSampleRate);
    const double length = v.env.Length(v.duration);
    const auto frames = static_cast<std::int64_t>(std::ceil(length * kSampleRate));
    const bool stereo = out.channels.size() == 2;
    const int copies = std::max(1, v.unison);
    const double sweepTime = v.sweepTime > 0 ? v.sweepTime : v.duration;
    const bool bends = v.sweep != 0 || v.vibratoCents != 0;
    const bool sweepsFilter = v.lowpass > 0 && v.lowpassEnd > 0 && v.lowpassEnd != v.lowpass;
    const double hpCoef = v.highpass > 0 ? OnePole(v.highpass) : 0;
    double lpCoef = v.lowpass > 0 ? OnePole(v.lowpass) : 1;

    struct Copy {
        double ratio, phase, fmPhase, left, right;
    };
    std::vector<Copy> copy(static_cast<std::size_t>(copies));
    for (int k = 0; k < copies; ++k) {
        // Three copies get -1, 0 and 1; a single one is centred, which also avoids dividing by
        // zero.
        const double spread = copies == 1 ? 0 : 2.0 * k / (copies - 1) - 1;  // -1..1
        const double pan = std::clamp(v.pan + v.unisonSpread * spread, -1.0, 1.0);
        const double angle = (pan + 1) * kPi / 4;  // equal-power pan
        // Copies start at different phases (0, 0.37, 0.74, 0.11 and so on), so they do not begin
        // as one aligned wave.
        double phase = 0.37 * k;
        phase -= std::floor(phase);
        copy[static_cast<std::size_t>(k)] = {std::exp2(v.unisonCents * spread / 1200), phase, 0,
                                             stereo ? std::cos(angle) : 1,
                                             stereo ? std::sin(angle) : 0};
    }
    // Detuned copies add up roughly in power, not in amplitude: four copies are each scaled by 0.5
    // to keep about the level of one.
    const double norm = 1.0 / std::sqrt(static_cast<double>(copies));

    Noise noise(v.seed);
    double hpL = 0, hpR = 0, lpL = 0, lpR = 0, lp2L = 0, lp2R = 0;
    double freq = v.freq;
    for (std::int64_t i = 0; i < frames; ++i) {
        const std::int64_t at = first + i;
        if (at < 0) continue;
        if (static_cast<std::size_t>(at) >= out.Frames()) break;
        const double t = static_cast<double>(i) / kSampleRate;
        if (bends) {
            double semis = 0;
            if (v.sweep != 0) {
                // Past sweepTime x stays at 1, so the pitch holds its end value from then on. With
                // a sweep of 12 and a curve of 2, half the time already gives 12 * (1 - 0.25) = 9
                // semitones.
                const double x = std::min(t / sweepTime, 1.0);
                semis += v.sweep * (1 - std::pow(1 - x, v.sweepCurve));
            }
            if (v.vibratoCents != 0)
                semis += v.vibratoCents / 100 * std::sin(2 * kPi * v.vibratoRate * t);
            freq = v.freq * std::exp2(semis / 12);
        }
        if (sweepsFilter)
            lpCoef = OnePole(v.lowpass * std::pow(v.lowpassEnd / v.lowpass, t / length));
        const double fmDepth =
            v.fmRatio > 0 ? v.fmIndex * (v.fmDecay > 0 ? std::exp(-t / v.fmDecay) : 1.0) : 0;

        double left = 0, right = 0;
        for (Copy& c : copy) {
            const double f = freq * c.ratio;
            double phase = c.phase;
            if (fmDepth != 0) {
                // fmDepth is in radians and phase in cycles, hence the division. Only the local
                // phase is shifted; c.phase keeps running at the plain carrier rate.
                phase += fmDepth * std::sin(2 * kPi * c.fmPhase) / (2 * kPi);
                phase -= std::floor(phase);
                c.fmPhase += f * v.fmRatio / kSampleRate;
                c.fmPhase -= std::floor(c.fmPhase);
            }
            const double s = Oscillate(v.wave, phase, f / kSampleRate, noise);
            left += s * c.left;
            right += s * c.right;
            c.phase += f / kSampleRate;
            c.phase -= std::floor(c.phase);
        }
        // Filters before the envelope, so that the note still ends exactly at zero.
        if (v.highpass > 0) {
            hpL += hpCoef * (left - hpL);
            hpR += hpCoef * (right - hpR);
            left -= hpL;
            right -= hpR;
        }
        // With no low-pass the coefficient is 1 and this stage simply follows its input.
        lpL += lpCoef * (left - lpL);
        lpR += lpCoef * (right - lpR);
        if (v.lowpassPoles == 2) {
            lp2L += lpCoef * (lpL - lp2L);
            lp2R += lpCoef * (lpR - lp2R);
        } else {
            lp2L = lpL;
            lp2R = lpR;
        }
        double level = v.env.Level(t, v.duration) * v.gain * norm;
        if (v.tremoloDepth > 0)
            level *= 1 - v.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * v.tremoloRate * t));
        const auto index = static_cast<std::size_t>(at);
        out.channels[0][index] += static_cast<float>(lp2L * level);
        if (stereo) out.channels[1][index] += static_cast<float>(lp2R * level);
    }
}

}  // namespace

double Envelope::Level(double t, double gate) const {
    if (t <= 0) return 0;
    if (t < gate) return Held(t);
    const double r = std::max(release, kMinRelease);
    if (t >= gate + r) return 0;
    // The release falls from the level reached at the gate, not from sustain, so a note let go
    // during its attack does not jump. Halfway through, a quarter of that level is left.
    const double u = 1 - (t - gate) / r;
    return Held(gate) * u * u;
}

// Smoothstep attack (no slope jump at note-on), squared decay towards the sustain level.
double Envelope::Held(double t) const {
    const double a = std::max(attack, kMinAttack);
    if (t < a) {
        const double u = t / a;
        return u * u * (3 - 2 * u);
    }
    const double s = std::clamp(sustain, 0.0, 1.0);
    // From here t counts from the end of the attack, where the level is 1. With a sustain of 0.7
    // the level halfway through the decay is 0.7 + 0.3 * 0.25 = 0.775.
    t -= a;
    if (decay <= 0 || t >= decay) return s;
    const double u = 1 - t / decay;
    return s + (1 - s) * u * u;
}

double Audio::Peak() const {
    double peak = 0;
    for (const auto& c : channels)
        for (float s : c) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

double Audio::Rms() const {
    double sum = 0;
    std::size_t n = 0;
    for (const auto& c : channels) {
        for (float s : c) sum += static_cast<double>(s) * s;
        n += c.size();
    }
    // Channels are pooled before the root; no samples give 0 instead of a division by zero.
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

double ToDb(double linear) {
    return linear > 0 ? 20 * std::log10(linear) : -200;
}
double FromDb(double db) {
    return std::pow(10.0, db / 20);
}

// A loop comes out exactly `loopFrames` long with every tail that passes its end folded back onto
// its start, so that it repeats without a seam. A one-shot is trimmed after its tail and faded at
// both ends.
Audio Render(const Sound& sound, Level* level) {
    double end = 0;
    for (const Voice& v : sound.voices) end = std::max(end, v.start + v.env.Length(v.duration));
    double tail = 0;
    if (sound.echo) tail += EchoTail(*sound.echo);
    if (sound.reverb) tail += ReverbTail(*sound.reverb);
    auto frames = static_cast<std::size_t>(std::ceil((end + tail) * kSampleRate)) + 1;
    if (sound.loopFrames > 0) frames = std::max(frames, static_cast<std::size_t>(sound.loopFrames));

    Audio audio;
    audio.channels.assign(static_cast<std::size_t>(sound.channels),
                          std::vector<float>(frames, 0.0f));
    // All voices must be in the buffer before the effects, which work on the whole mix; the reverb
    // also takes in the echo's repeats.
    for (const Voice& v : sound.voices) RenderVoice(v, audio);
    if (sound.echo) ApplyEcho(*sound.echo, audio);
    if (sound.reverb) ApplyReverb(*sound.reverb, audio);

    if (sound.loopFrames > 0) {
        // Fold: what rings past the end sounds over the next pass's start.
        const auto loop = static_cast<std::size_t>(sound.loopFrames);
        for (auto& c : audio.channels) {
            std::vector<double> folded(loop, 0.0);
            // With a loop of 100 frames sample 250 lands on 50, so a tail longer than the loop
            // wraps as often as needed.
            for (std::size_t i = 0; i < c.size(); ++i) folded[i % loop] += c[i];
            double mean = 0;
            for (double s : folded) mean += s;
            mean /= static_cast<double>(loop);
            c.assign(loop, 0.0f);
            // Taking one constant from the whole loop removes the offset without changing the step
            // from the last sample to the first.
            for (std::size_t i = 0; i < loop; ++i) c[i] = static_cast<float>(folded[i] - mean);
        }
    } else {
        // DC blocker (about 7 Hz): an asymmetric wave under an envelope leaves an offset.
        for (auto& c : audio.channels) {
            double prevIn = 0, prevOut = 0;
            for (float& s : c) {
                // The filter needs the unfiltered previous sample, so prevIn is saved before s is
                // overwritten. A constant input of 1 gives 1, 0.999, 0.998 and so on towards 0.
                const double out = s - prevIn + 0.999 * prevOut;
                prevIn = s;
                prevOut = out;
                s = static_cast<float>(out);
            }
        }
    }

    const bool loop = sound.loopFrames > 0;
    const double peak = audio.Peak();
    if (!std::isfinite(peak))
        throw Error("sound '" + sound.name + "' renders a value out of range");
    // Silence has no level to scale from: a measured -200 dB would ask for a huge gain.
    if (peak <= 0) throw Error("sound '" + sound.name + "' renders only silence");

    if (!loop) {
        // Below -60 dB of the peak the tail is inaudible; cutting there keeps one-shots short.
        const double quiet = peak * FromDb(-60);
        // The last audible sample in whichever channel rings longer counts, so the channels keep
        // one common length. The peak itself exceeds the threshold, so a sample is found.
        std::size_t last = 0;
        for (const auto& c : audio.channels)
            for (std::size_t i = 0; i < c.size(); ++i)
                if (std::fabs(c[i]) > quiet) last = std::max(last, i);
        const std::size_t keep = last + 1;
        // At 44.1 kHz the fades last at most 44 and 441 samples. Half the length is the limit, so
        // they cannot overlap in a short sound, and a one-sample sound gets none.
        const std::size_t fadeIn = std::min<std::size_t>(keep / 2, kSampleRate / 1000);
        const std::size_t fadeOut = std::min<std::size_t>(keep / 2, kSampleRate / 100);
        for (auto& c : audio.channels) {
            c.resize(keep);
            for (std::size_t i = 0; i < fadeIn; ++i)
                c[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
            for (std::size_t i = 0; i < fadeOut; ++i)
                c[keep - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
        }
    }

    // Gain staging happens here, once, on the finished sound: the voices and effects before it
    // are summed in floating point and never clip, whatever their gains.
    const double truePeakDb = ToDb(TruePeak(audio, loop));
    double gainDb = sound.peakDb - truePeakDb;
    const double loudness = Loudness(audio, loop);
    // Must be worked out before gainDb is lowered below. With a true peak of -7, a ceiling of -1,
    // a loudness of -24 and a target of -16, the ceiling allows 6 dB and the target wants 8, so 6
    // is used and the flag is set. Shortfalls up to 0.05 dB do not count.
    const bool ceilingBound = sound.loudness && *sound.loudness - loudness > gainDb + 0.05;
    if (sound.loudness) gainDb = std::min(gainDb, *sound.loudness - loudness);
    const auto scale = static_cast<float>(FromDb(gainDb));
    for (auto& c : audio.channels)
        for (float& s : c) s *= scale;
    // A gain in dB shifts both figures alike, so it is added to them instead of measuring again.
    if (level) *level = {truePeakDb + gainDb, loudness + gainDb, ceilingBound};
    return audio;
}

}  // namespace synth
