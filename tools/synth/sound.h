#pragma once

// Our small synthesizer: turns the designer's parameters in assets/audio/sounds.json into the
// game's 16-bit 44.1 kHz WAV files at build time. Everything is deterministic: noise comes from a
// seeded generator of our own. This is the sound model and its rendering.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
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
    double Level(double t, double gate) const;
    /// Seconds from note-on until the level is back at zero.
    double Length(double gate) const { return gate + std::max(release, kMinRelease); }

private:
    double Held(double t) const;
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
    /// Ceiling of the true peak, dBFS: no sound ever comes out louder at any instant.
    double peakDb = -1;
    /// Loudness the sound is brought to, LUFS (`Loudness` in loudness.h); none = as loud as the
    /// ceiling lets it be. The ceiling wins where both cannot be met.
    std::optional<double> loudness;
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
    /// Largest absolute sample over all channels.
    double Peak() const;
    /// Root mean square over all channels.
    double Rms() const;
};

/// Decibels of a linear level; -200 for silence.
double ToDb(double linear);
/// Linear level of `db` decibels.
double FromDb(double db);

/// How loud a rendered sound came out, and what held it there.
struct Level {
    double truePeakDb = -200;
    double loudness = -200;  // LUFS
    /// The ceiling kept the sound from its loudness target.
    bool ceilingBound = false;
};

/// Renders `sound` at its level: a loop seamless and `loopFrames` long, a one-shot trimmed.
Audio Render(const Sound& sound, Level* level = nullptr);

}  // namespace synth
