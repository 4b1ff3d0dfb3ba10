#pragma once

// Our small synthesizer: turns the designer's parameters in assets/audio/sounds.json into the
// game's 16-bit 44.1 kHz WAV files at build time. Header-only so that the tool and the tests share
// the same DSP. Everything is deterministic: noise comes from a seeded generator of our own.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
/// Longest sound we agree to render, so that a typo cannot ask for gigabytes.
inline constexpr double kMaxSeconds = 60.0;
/// Shortest attack and release: a note that starts or stops in one sample clicks.
inline constexpr double kMinAttack = 0.001;
inline constexpr double kMinRelease = 0.002;

/// A mistake in the parameters: one line that says where and what.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// Attack-decay-sustain-release, times in seconds, sustain 0..1.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;

    /// Level 0..1 at `t` seconds after note-on for a note held `gate` seconds.
    double Level(double t, double gate) const {
        if (t <= 0) return 0;
        if (t < gate) return Held(t);
        const double r = std::max(release, kMinRelease);
        if (t >= gate + r) return 0;
        const double u = 1 - (t - gate) / r;
        return Held(gate) * u * u;
    }
    /// Seconds from note-on until the level is back at zero.
    double Length(double gate) const { return gate + std::max(release, kMinRelease); }

private:
    // Smoothstep attack (no slope jump at note-on), squared decay towards the sustain level.
    double Held(double t) const {
        const double a = std::max(attack, kMinAttack);
        if (t < a) {
            const double u = t / a;
            return u * u * (3 - 2 * u);
        }
        const double s = std::clamp(sustain, 0.0, 1.0);
        t -= a;
        if (decay <= 0 || t >= decay) return s;
        const double u = 1 - t / decay;
        return s + (1 - s) * u * u;
    }
};

/// One note of one oscillator with its envelope, filters and modulation.
struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440;      // Hz at note-on
    double sweep = 0;       // semitones the pitch travels over sweepTime
    double sweepTime = 0;   // seconds; 0 = the gate length
    double sweepCurve = 1;  // >1 moves fast first (drums, zaps)
    double start = 0;       // seconds from the start of the sound
    double duration = 0.1;  // gate, seconds
    Envelope env;
    double gain = 1;
    double lowpass = 0;      // Hz, 0 = open
    double lowpassEnd = 0;   // Hz the low-pass glides to over the note, 0 = fixed
    int lowpassPoles = 1;    // 2 = steeper (12 dB per octave), for soft noise and saws
    double highpass = 0;     // Hz, 0 = off
    double vibratoRate = 0;  // Hz
    double vibratoCents = 0;
    double tremoloRate = 0;   // Hz
    double tremoloDepth = 0;  // 0..1
    int unison = 1;           // detuned copies, for pads
    double unisonCents = 0;   // spread of the copies, +- cents
    double unisonSpread = 0;  // stereo spread of the copies, 0..1
    double fmRatio = 0;       // modulator frequency / carrier frequency, 0 = no FM
    double fmIndex = 0;       // modulation depth in radians
    double fmDecay = 0;       // seconds for the depth to fall to 1/e, 0 = constant
    double pan = 0;           // -1 left .. 1 right (stereo sounds only)
    std::uint32_t seed = 1;   // for noise
};

struct Echo {
    double delay = 0.25;  // seconds
    double feedback = 0.3;
    double mix = 0.3;
    double lowpass = 0;   // Hz, darkens each repeat; 0 = open
    double highpass = 0;  // Hz, keeps the bass out of the repeats; 0 = off
};

struct Reverb {
    double mix = 0.25;
    double size = 0.5;     // 0..1, longer tail when larger
    double damping = 0.4;  // 0..1, darker tail when larger
};

struct Sound {
    std::string name;
    int channels = 1;
    double peakDb = -1;
    /// Loop length in samples; 0 for a one-shot.
    std::int64_t loopFrames = 0;
    std::vector<Voice> voices;
    std::optional<Echo> echo;
    std::optional<Reverb> reverb;
};

/// Rendered samples, one vector per channel, full scale = 1.
struct Audio {
    std::vector<std::vector<float>> channels;

    std::size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
    double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }
    double Peak() const {
        double peak = 0;
        for (const auto& c : channels)
            for (float s : c) peak = std::max(peak, static_cast<double>(std::fabs(s)));
        return peak;
    }
    double Rms() const {
        double sum = 0;
        std::size_t n = 0;
        for (const auto& c : channels) {
            for (float s : c) sum += static_cast<double>(s) * s;
            n += c.size();
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
};

inline double ToDb(double linear) {
    return linear > 0 ? 20 * std::log10(linear) : -200;
}
inline double FromDb(double db) {
    return std::pow(10.0, db / 20);
}

// ---------------------------------------------------------------------------------------------
// Oscillators

/// Small deterministic noise source (xorshift32); never seeded with zero.
class Noise {
public:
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

/// FNV-1a, for seeds that follow a sound's name.
inline std::uint32_t Hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

/// Correction that rounds off a hard edge at phase 0 (polyBLEP), so square and saw do not alias.
inline double PolyBlep(double t, double dt) {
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
inline double Oscillate(Wave wave, double phase, double dt, Noise& noise) {
    dt = std::clamp(dt, 1e-9, 0.45);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * phase);
        case Wave::Triangle: {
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

/// One-pole low-pass coefficient for a cutoff in Hz.
inline double OnePole(double hz) {
    return 1 - std::exp(-2 * kPi * std::min(hz, 0.45 * kSampleRate) / kSampleRate);
}

// ---------------------------------------------------------------------------------------------
// Rendering

/// Adds `voice` into `out` (which must already be long enough for it).
inline void RenderVoice(const Voice& v, Audio& out) {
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
        const double spread = copies == 1 ? 0 : 2.0 * k / (copies - 1) - 1;  // -1..1
        const double pan = std::clamp(v.pan + v.unisonSpread * spread, -1.0, 1.0);
        const double angle = (pan + 1) * kPi / 4;  // equal-power pan
        double phase = 0.37 * k;
        phase -= std::floor(phase);
        copy[static_cast<std::size_t>(k)] = {std::exp2(v.unisonCents * spread / 1200), phase, 0,
                                             stereo ? std::cos(angle) : 1,
                                             stereo ? std::sin(angle) : 0};
    }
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

/// Seconds after the input stops until the echo has died away (-80 dB).
inline double EchoTail(const Echo& e) {
    if (e.feedback <= 0) return e.delay;
    return e.delay * std::ceil(std::log(1e-4) / std::log(e.feedback) + 1);
}

/// Feedback delay: each repeat `feedback` times the one before, darkened by the low-pass.
inline void ApplyEcho(const Echo& e, Audio& audio) {
    const auto delay =
        static_cast<std::size_t>(std::max<std::int64_t>(1, std::llround(e.delay * kSampleRate)));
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
            lp += coef * (send[i - delay] + e.feedback * wet[i - delay] - lp);
            wet[i] = static_cast<float>(lp);
        }
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(e.mix) * wet[i];
    }
}

inline constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
inline constexpr int kAllpassLengths[2] = {556, 441};
inline constexpr int kStereoOffset = 23;

inline double ReverbFeedback(const Reverb& r) {
    return 0.7 + 0.25 * std::clamp(r.size, 0.0, 1.0);
}

/// Seconds after the input stops until the reverb has died away (-80 dB).
inline double ReverbTail(const Reverb& r) {
    const double combs =
        (kCombLengths[3] + kStereoOffset) * std::log(1e-4) / std::log(ReverbFeedback(r));
    return (combs + kAllpassLengths[0] + kAllpassLengths[1]) / kSampleRate;
}

/// A small Schroeder room (four damped combs, two all-passes), wider tunings on the right.
inline void ApplyReverb(const Reverb& r, Audio& audio) {
    const std::size_t frames = audio.Frames();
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
                line[at] = wet[i] + delayed * 0.5;
                wet[i] = delayed - wet[i];
                if (++at == line.size()) at = 0;
            }
        }
        auto& x = audio.channels[ch];
        for (std::size_t i = 0; i < frames; ++i) x[i] += static_cast<float>(r.mix * wet[i]);
    }
}

/// Renders `sound` normalised to its peak level. A loop comes out exactly `loopFrames` long with
/// every tail that passes its end folded back onto its start, so that it repeats without a seam.
/// A one-shot is trimmed after its tail and faded at both ends.
inline Audio Render(const Sound& sound) {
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
    for (const Voice& v : sound.voices) RenderVoice(v, audio);
    if (sound.echo) ApplyEcho(*sound.echo, audio);
    if (sound.reverb) ApplyReverb(*sound.reverb, audio);

    if (sound.loopFrames > 0) {
        // Fold: what rings past the end sounds over the next pass's start.
        const auto loop = static_cast<std::size_t>(sound.loopFrames);
        for (auto& c : audio.channels) {
            std::vector<double> folded(loop, 0.0);
            for (std::size_t i = 0; i < c.size(); ++i) folded[i % loop] += c[i];
            double mean = 0;
            for (double s : folded) mean += s;
            mean /= static_cast<double>(loop);
            c.assign(loop, 0.0f);
            for (std::size_t i = 0; i < loop; ++i) c[i] = static_cast<float>(folded[i] - mean);
        }
    } else {
        // DC blocker (about 7 Hz): an asymmetric wave under an envelope leaves an offset.
        for (auto& c : audio.channels) {
            double prevIn = 0, prevOut = 0;
            for (float& s : c) {
                const double out = s - prevIn + 0.999 * prevOut;
                prevIn = s;
                prevOut = out;
                s = static_cast<float>(out);
            }
        }
    }

    const double peak = audio.Peak();
    if (peak <= 0) throw Error("sound '" + sound.name + "' renders only silence");
    const auto scale = static_cast<float>(FromDb(sound.peakDb) / peak);
    for (auto& c : audio.channels)
        for (float& s : c) s *= scale;

    if (sound.loopFrames == 0) {
        // Below -60 dB of the peak the tail is inaudible; cutting there keeps one-shots short.
        const double quiet = FromDb(sound.peakDb - 60);
        std::size_t last = 0;
        for (const auto& c : audio.channels)
            for (std::size_t i = 0; i < c.size(); ++i)
                if (std::fabs(c[i]) > quiet) last = std::max(last, i);
        const std::size_t keep = last + 1;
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
    return audio;
}

// ---------------------------------------------------------------------------------------------
// WAV files

/// 16-bit PCM little-endian WAV bytes of `audio`.
inline std::string WavBytes(const Audio& audio) {
    const auto channels = static_cast<std::uint32_t>(audio.channels.size());
    const auto frames = static_cast<std::uint32_t>(audio.Frames());
    const std::uint32_t dataBytes = frames * channels * 2;
    std::string out;
    out.reserve(44 + dataBytes);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(kSampleRate);
    u32(kSampleRate * channels * 2);
    u16(channels * 2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (const auto& c : audio.channels) {
            const long q =
                std::clamp(std::lround(static_cast<double>(c[i]) * 32767), -32767L, 32767L);
            u16(static_cast<std::uint32_t>(
                static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
        }
    }
    return out;
}

/// Writes the file through a temporary name, so an interrupted build leaves no half file.
inline void WriteWav(const std::filesystem::path& file, const Audio& audio) {
    const std::filesystem::path temp = file.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = WavBytes(audio);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw Error("cannot write " + temp.string());
    }
    std::error_code error;
    std::filesystem::rename(temp, file, error);
    if (error) throw Error("cannot write " + file.string() + ": " + error.message());
}

// ---------------------------------------------------------------------------------------------
// Parameters

/// Frequency in Hz of a note name such as "A4", "C#3" or "Bb5" (A4 = 440 Hz).
inline std::optional<double> NoteFrequency(std::string_view name) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return std::nullopt;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

/// The fields of one JSON object, read with their place in the file for error messages. Keys the
/// caller never asked for are typos, and Finish reports them.
class Fields {
public:
    Fields(const nlohmann::json& object, std::string where)
        : m_Json(object), m_Where(std::move(where)) {
        if (!object.is_object()) Fail("must be an object");
    }

    [[noreturn]] void Fail(const std::string& what) const { throw Error(m_Where + ": " + what); }
    /// Names the place for the messages that follow (once the object's own name is known).
    void Rename(std::string where) { m_Where = std::move(where); }

    const nlohmann::json* Find(const std::string& key) {
        m_Used.insert(key);
        const auto it = m_Json.find(key);
        return it == m_Json.end() ? nullptr : &*it;
    }
    bool Has(const std::string& key) const { return m_Json.contains(key); }

    double Number(const std::string& key, double fallback, double low, double high) {
        const nlohmann::json* value = Find(key);
        if (!value) return fallback;
        if (!value->is_number()) Fail("'" + key + "' must be a number");
        return InRange(key, value->get<double>(), low, high);
    }
    double RequiredNumber(const std::string& key, double low, double high) {
        if (!Has(key)) Fail("'" + key + "' is missing");
        return Number(key, 0, low, high);
    }
    /// A frequency given in Hz or as a note name.
    double Frequency(const std::string& key, double fallback) {
        const nlohmann::json* value = Find(key);
        if (!value) return fallback;
        if (value->is_string()) {
            const auto hz = NoteFrequency(value->get<std::string>());
            if (!hz)
                Fail("'" + key + "': '" + value->get<std::string>() +
                     "' is not a note like \"A4\" or \"C#5\"");
            return *hz;
        }
        if (!value->is_number()) Fail("'" + key + "' must be a number of Hz or a note like \"A4\"");
        return InRange(key, value->get<double>(), 20, 18000);
    }
    std::string String(const std::string& key, const std::string& fallback) {
        const nlohmann::json* value = Find(key);
        if (!value) return fallback;
        if (!value->is_string()) Fail("'" + key + "' must be a string");
        return value->get<std::string>();
    }
    /// Reports the first key nobody read.
    void Finish() const {
        for (const auto& item : m_Json.items())
            if (!m_Used.count(item.key())) Fail("unknown key '" + item.key() + "'");
    }

private:
    double InRange(const std::string& key, double value, double low, double high) const {
        if (!(value >= low && value <= high)) {
            std::ostringstream text;
            text << "'" << key << "' must be between " << low << " and " << high << " (got "
                 << value << ")";
            Fail(text.str());
        }
        return value;
    }

    const nlohmann::json& m_Json;
    std::string m_Where;
    std::set<std::string> m_Used;
};

/// The pattern of chords a voice repeats at growing pitch (an arpeggio in one line).
struct Arp {
    std::vector<double> semitones;
    double step = 0.08;     // seconds between notes
    double gainStep = 1.0;  // each note's gain times this
};

inline Wave ParseWave(Fields& f) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise}};
    const std::string name = f.String("wave", "sine");
    const auto it = kWaves.find(name);
    if (it == kWaves.end())
        f.Fail("unknown wave '" + name + "' (sine, triangle, square, saw, noise)");
    return it->second;
}

/// Reads a voice (a note, or an instrument when `instrument` is true: then start and duration
/// come from the track). Returns the voice and its arpeggio, if any.
inline std::pair<Voice, std::optional<Arp>> ParseVoice(const nlohmann::json& json,
                                                       const std::string& where, bool instrument) {
    Fields f(json, where);
    Voice v;
    v.wave = ParseWave(f);
    v.freq = f.Frequency("freq", 440);
    if (f.Has("freqEnd") && f.Has("sweep")) f.Fail("give 'freqEnd' or 'sweep', not both");
    if (f.Has("freqEnd")) v.sweep = 12 * std::log2(f.Frequency("freqEnd", v.freq) / v.freq);
    v.sweep = f.Number("sweep", v.sweep, -60, 60);
    v.sweepTime = f.Number("sweepTime", 0, 0, kMaxSeconds);
    v.sweepCurve = f.Number("sweepCurve", 1, 0.1, 10);
    if (!instrument) {
        v.start = f.Number("start", 0, 0, kMaxSeconds);
        v.duration = f.RequiredNumber("duration", 0.001, kMaxSeconds);
    }
    v.env.attack = f.Number("attack", v.env.attack, 0, kMaxSeconds);
    v.env.decay = f.Number("decay", v.env.decay, 0, kMaxSeconds);
    v.env.sustain = f.Number("sustain", v.env.sustain, 0, 1);
    v.env.release = f.Number("release", v.env.release, 0, kMaxSeconds);
    v.gain = f.Number("gain", 1, 0, 100);
    v.lowpass = f.Number("lowpass", 0, 0, 22050);
    v.lowpassEnd = f.Number("lowpassEnd", 0, 0, 22050);
    if (v.lowpassEnd > 0 && v.lowpass <= 0) f.Fail("'lowpassEnd' needs a 'lowpass' to start from");
    v.lowpassPoles = static_cast<int>(f.Number("lowpassPoles", 1, 1, 2));
    if (f.Has("lowpassPoles") && v.lowpass <= 0) f.Fail("'lowpassPoles' needs a 'lowpass'");
    v.highpass = f.Number("highpass", 0, 0, 22050);
    v.pan = f.Number("pan", 0, -1, 1);
    if (const nlohmann::json* j = f.Find("vibrato")) {
        Fields g(*j, where + ", vibrato");
        v.vibratoRate = g.RequiredNumber("rate", 0, 50);
        v.vibratoCents = g.RequiredNumber("cents", 0, 1200);
        g.Finish();
    }
    if (const nlohmann::json* j = f.Find("tremolo")) {
        Fields g(*j, where + ", tremolo");
        v.tremoloRate = g.RequiredNumber("rate", 0, 50);
        v.tremoloDepth = g.RequiredNumber("depth", 0, 1);
        g.Finish();
    }
    if (const nlohmann::json* j = f.Find("unison")) {
        Fields g(*j, where + ", unison");
        v.unison = static_cast<int>(g.RequiredNumber("count", 1, 8));
        v.unisonCents = g.Number("cents", 8, 0, 100);
        v.unisonSpread = g.Number("spread", 0, 0, 1);
        g.Finish();
    }
    if (const nlohmann::json* j = f.Find("fm")) {
        Fields g(*j, where + ", fm");
        v.fmRatio = g.RequiredNumber("ratio", 0.01, 16);
        v.fmIndex = g.RequiredNumber("index", 0, 20);
        v.fmDecay = g.Number("decay", 0, 0, kMaxSeconds);
        g.Finish();
    }
    std::optional<Arp> arp;
    if (const nlohmann::json* j = f.Find("arp")) {
        Fields g(*j, where + ", arp");
        Arp a;
        const nlohmann::json* notes = g.Find("notes");
        if (!notes || !notes->is_array() || notes->empty())
            g.Fail("'notes' must be a list of semitone offsets");
        for (const auto& n : *notes) {
            if (!n.is_number() || std::fabs(n.get<double>()) > 48)
                g.Fail("'notes' must hold semitone offsets between -48 and 48");
            a.semitones.push_back(n.get<double>());
        }
        a.step = g.RequiredNumber("step", 0, 10);
        a.gainStep = g.Number("gainStep", 1, 0, 2);
        g.Finish();
        arp = a;
    }
    if (v.freq * std::exp2(std::max(0.0, v.sweep) / 12) > 18000)
        f.Fail("the pitch sweeps above 18000 Hz");
    f.Finish();
    return {v, arp};
}

/// The voice itself, or one copy per arpeggio note.
inline void AddVoice(const Voice& v, const std::optional<Arp>& arp, std::vector<Voice>& out) {
    if (!arp) {
        out.push_back(v);
        return;
    }
    double gain = v.gain;
    for (std::size_t i = 0; i < arp->semitones.size(); ++i) {
        Voice note = v;
        note.freq = v.freq * std::exp2(arp->semitones[i] / 12);
        note.start = v.start + arp->step * static_cast<double>(i);
        note.gain = gain;
        out.push_back(note);
        gain *= arp->gainStep;
    }
}

/// One cell of a track's pattern.
struct Step {
    enum Kind { Rest, Hold, Notes } kind = Rest;
    std::vector<std::optional<double>> pitches;  // Hz; nullopt = the instrument's own pitch ("x")
    double velocity = 1;
};

/// Parses "C4+E4+G4:0.7", "x", "." (rest) or "-" (hold the step before).
inline Step ParseStep(std::string_view token, const Fields& f) {
    Step step;
    if (token == ".") return step;
    if (token == "-") {
        step.kind = Step::Hold;
        return step;
    }
    step.kind = Step::Notes;
    std::string_view notes = token;
    if (const auto colon = token.find(':'); colon != std::string_view::npos) {
        notes = token.substr(0, colon);
        const std::string number(token.substr(colon + 1));
        char* endPtr = nullptr;
        step.velocity = std::strtod(number.c_str(), &endPtr);
        if (number.empty() || *endPtr != '\0' || !(step.velocity >= 0 && step.velocity <= 4))
            f.Fail("step '" + std::string(token) + "': velocity after ':' must be a number 0..4");
    }
    while (!notes.empty()) {
        const auto plus = notes.find('+');
        const std::string_view name = notes.substr(0, plus);
        if (name == "x") {
            step.pitches.push_back(std::nullopt);
        } else if (const auto hz = NoteFrequency(name)) {
            step.pitches.push_back(*hz);
        } else {
            f.Fail("step '" + std::string(token) + "': '" + std::string(name) +
                   "' is not a note (like \"A4\", \"C#5\", \"Bb2\"), 'x', '.' or '-'");
        }
        if (plus == std::string_view::npos) break;
        notes = notes.substr(plus + 1);
        if (notes.empty()) f.Fail("step '" + std::string(token) + "' ends with '+'");
    }
    return step;
}

/// Turns a track (an instrument playing a pattern of steps) into voices. In a loop the pattern
/// repeats until the loop is full.
inline void ParseTrack(
    const nlohmann::json& json, const std::string& where,
    const std::map<std::string, std::pair<Voice, std::optional<Arp>>>& instruments, double bpm,
    double loopBeats, std::vector<Voice>& out) {
    Fields f(json, where);
    const std::string name = f.String("instrument", "");
    const auto it = instruments.find(name);
    if (it == instruments.end()) f.Fail("unknown instrument '" + name + "'");
    const double stepBeats = f.RequiredNumber("step", 1.0 / 64, 64);
    const double gain = f.Number("gain", 1, 0, 100);
    const double gate = f.Number("gate", 1, 0.01, 1);
    const double transpose = f.Number("transpose", 0, -48, 48);
    const bool panned = f.Has("pan");
    const double pan = f.Number("pan", 0, -1, 1);
    std::string text;
    if (const nlohmann::json* notes = f.Find("notes")) {
        if (notes->is_string()) {
            text = notes->get<std::string>();
        } else if (notes->is_array()) {
            for (const auto& line : *notes) {
                if (!line.is_string()) f.Fail("'notes' must be a string or a list of strings");
                text += line.get<std::string>() + " ";
            }
        } else {
            f.Fail("'notes' must be a string or a list of strings");
        }
    }
    f.Finish();

    std::vector<Step> steps;
    std::istringstream tokens(text);
    for (std::string token; tokens >> token;)
        if (token != "|") steps.push_back(ParseStep(token, f));
    if (steps.empty()) f.Fail("'notes' has no steps");

    const double secondsPerBeat = 60.0 / bpm;
    const double patternBeats = stepBeats * static_cast<double>(steps.size());
    if (loopBeats > 0 && patternBeats > loopBeats + 1e-9)
        f.Fail("the pattern is longer than the loop");
    // A pattern shorter than the loop repeats; the last pass may stop part way.
    const int passes =
        loopBeats > 0 ? static_cast<int>(std::ceil(loopBeats / patternBeats - 1e-9)) : 1;
    const auto& [instrument, arp] = it->second;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].kind != Step::Notes) continue;
            std::size_t held = 1;
            while (i + held < steps.size() && steps[i + held].kind == Step::Hold) ++held;
            const double beat = pass * patternBeats + stepBeats * static_cast<double>(i);
            if (loopBeats > 0 && beat >= loopBeats - 1e-9) break;
            for (const auto& pitch : steps[i].pitches) {
                Voice v = instrument;
                if (pitch) v.freq = *pitch;
                v.freq *= std::exp2(transpose / 12);
                v.start = beat * secondsPerBeat;
                v.duration = stepBeats * static_cast<double>(held) * gate * secondsPerBeat;
                v.gain *= gain * steps[i].velocity;
                if (panned) v.pan = pan;
                AddVoice(v, arp, out);
            }
        }
    }
}

inline Sound ParseSound(const nlohmann::json& json, std::size_t index) {
    std::string where = "sound " + std::to_string(index + 1);
    Fields f(json, where);
    Sound s;
    s.name = f.String("name", "");
    if (s.name.empty()) f.Fail("'name' is missing");
    if (s.name.find_first_of("/\\.") != std::string::npos || s.name.find('\0') != std::string::npos)
        f.Fail("name '" + s.name + "' must be a plain file name without extension");
    where = "sound '" + s.name + "'";
    f.Rename(where);
    Fields& g = f;
    s.channels = static_cast<int>(g.Number("channels", 1, 1, 2));
    if (s.channels != 1 && s.channels != 2) g.Fail("'channels' must be 1 or 2");
    s.peakDb = g.Number("peakDb", -1, -40, -1);
    const std::uint32_t seed =
        static_cast<std::uint32_t>(g.Number("seed", Hash(s.name), 0, 4294967295.0));

    const double bpm = g.Number("bpm", 0, 0, 400);
    const double loopBeats = g.Number("loopBeats", 0, 0, 1024);
    if (loopBeats > 0) {
        if (bpm <= 0) g.Fail("a loop needs 'bpm'");
        const double frames = loopBeats * 60.0 / bpm * kSampleRate;
        if (std::fabs(frames - std::round(frames)) > 1e-6) {
            std::ostringstream text;
            text << loopBeats << " beats at " << bpm << " bpm are " << std::setprecision(10)
                 << frames
                 << " samples; pick a tempo that makes it a whole number, so the loop has no seam";
            g.Fail(text.str());
        }
        if (frames / kSampleRate > kMaxSeconds) g.Fail("the loop is longer than 60 s");
        s.loopFrames = std::llround(frames);
    }

    if (const nlohmann::json* voices = g.Find("voices")) {
        if (!voices->is_array()) g.Fail("'voices' must be a list");
        for (std::size_t i = 0; i < voices->size(); ++i) {
            auto [voice, arp] =
                ParseVoice((*voices)[i], where + ", voice " + std::to_string(i + 1), false);
            AddVoice(voice, arp, s.voices);
        }
    }
    std::map<std::string, std::pair<Voice, std::optional<Arp>>> instruments;
    if (const nlohmann::json* j = g.Find("instruments")) {
        if (!j->is_object()) g.Fail("'instruments' must be an object of named voices");
        for (const auto& item : j->items())
            instruments[item.key()] =
                ParseVoice(item.value(), where + ", instrument '" + item.key() + "'", true);
    }
    if (const nlohmann::json* tracks = g.Find("tracks")) {
        if (!tracks->is_array()) g.Fail("'tracks' must be a list");
        if (bpm <= 0) g.Fail("tracks need 'bpm'");
        for (std::size_t i = 0; i < tracks->size(); ++i)
            ParseTrack((*tracks)[i], where + ", track " + std::to_string(i + 1), instruments, bpm,
                       loopBeats, s.voices);
    }
    if (s.voices.empty()) g.Fail("has no voices and no tracks");

    double end = 0;
    for (std::size_t i = 0; i < s.voices.size(); ++i) {
        Voice& v = s.voices[i];
        v.seed = seed + static_cast<std::uint32_t>(i) * 2654435761u;
        end = std::max(end, v.start + v.env.Length(v.duration));
    }
    if (end > kMaxSeconds) g.Fail("lasts longer than 60 s");

    if (const nlohmann::json* j = g.Find("echo")) {
        Fields e(*j, where + ", echo");
        Echo echo;
        const bool inBeats = e.Has("delayBeats");
        if (inBeats && bpm <= 0) e.Fail("'delayBeats' needs the sound's 'bpm'");
        echo.delay = inBeats ? e.Number("delayBeats", 0, 1.0 / 64, 16) * 60 / bpm
                             : e.RequiredNumber("delay", 0.001, 4);
        echo.feedback = e.Number("feedback", echo.feedback, 0, 0.9);
        echo.mix = e.Number("mix", echo.mix, 0, 1);
        echo.lowpass = e.Number("lowpass", 0, 0, 22050);
        echo.highpass = e.Number("highpass", 0, 0, 22050);
        e.Finish();
        s.echo = echo;
    }
    if (const nlohmann::json* j = g.Find("reverb")) {
        Fields r(*j, where + ", reverb");
        Reverb reverb;
        reverb.mix = r.Number("mix", reverb.mix, 0, 1);
        reverb.size = r.Number("size", reverb.size, 0, 1);
        reverb.damping = r.Number("damping", reverb.damping, 0, 0.95);
        r.Finish();
        s.reverb = reverb;
    }
    g.Finish();
    return s;
}

/// Every sound of a parameter file: {"sounds": [ ... ]}. Throws Error on the first mistake.
inline std::vector<Sound> ParseSounds(const nlohmann::json& doc) {
    Fields f(doc, "the file");
    const nlohmann::json* list = f.Find("sounds");
    if (!list || !list->is_array()) f.Fail("'sounds' must be a list");
    f.Find("about");  // free text for the designers
    f.Finish();
    std::vector<Sound> sounds;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        sounds.push_back(ParseSound((*list)[i], i));
        if (!names.insert(sounds.back().name).second)
            throw Error("sound '" + sounds.back().name + "' is defined twice");
    }
    return sounds;
}

/// Reads and parses a parameter file.
inline std::vector<Sound> LoadSounds(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw Error(file.filename().string() + " is not valid JSON: " + e.what());
    }
    try {
        return ParseSounds(doc);
    } catch (const Error& e) {
        throw Error(file.filename().string() + ": " + e.what());
    }
}

/// The tool: `synth SOUNDS.json OUT_DIR [--report]`. Returns the process exit code; errors are
/// one line on `err`.
inline int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const bool report = std::erase(args, "--report") > 0;
    if (args.size() != 2) {
        err << "usage: synth SOUNDS.json OUT_DIR [--report]\n";
        return 2;
    }
    try {
        const auto began = std::chrono::steady_clock::now();
        const std::vector<Sound> sounds = LoadSounds(args[0]);
        const std::filesystem::path dir = args[1];
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) throw Error("cannot create " + dir.string() + ": " + error.message());
        for (const Sound& sound : sounds) {
            const Audio audio = Render(sound);
            WriteWav(dir / (sound.name + ".wav"), audio);
            if (report) {
                out << std::left << std::setw(20) << sound.name << std::right << std::fixed
                    << std::setprecision(2) << std::setw(7) << audio.Seconds() << " s  "
                    << audio.channels.size() << " ch  peak " << std::setprecision(1) << std::setw(5)
                    << ToDb(audio.Peak()) << " dBFS  rms " << std::setw(5) << ToDb(audio.Rms())
                    << " dBFS  " << (44 + audio.Frames() * audio.channels.size() * 2) / 1024
                    << " KiB\n";
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        out << "synth: " << sounds.size() << " sounds in " << dir.string() << " (" << std::fixed
            << std::setprecision(2) << seconds << " s)\n";
        return 0;
    } catch (const Error& e) {
        err << "synth: error: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "synth: error: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace synth
