/*
 * Tests the synthesizer from parameter text to finished WAV bytes: envelopes, note names,
 * rendering, patterns, the command-line entry point, loudness matching and the game's own clips.
 * The usual path parses a JSON sound with ParseOne, renders it to floating-point audio, then
 * measures that audio or turns it into WAV bytes that the small RIFF reader here takes apart
 * again. Tests that need a parameter file write it into a TempDir and go through LoadSounds or
 * Run. Of the two GameSounds tests, the first renders from the parameters in the source tree,
 * while the second reads files the build has made, so those must exist before it runs.
 */
#include "tools/synth/synth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "tools/synth/loudness.h"
#include "tools/synth/sound.h"
#include "tools/synth/sounds_file.h"
#include "tools/synth/wav.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temp dir, removed with its contents.
class TempDir {
public:
    // Must be constructed inside a running test: current_test_info() returns null outside one, and
    // the folder's name is built from it. The pid keeps test processes running in parallel apart.
    TempDir() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Path = fs::temp_directory_path() /
                 ("starfloe_synth_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        // Clears what a killed run with the same pid may have left, so a test starts from an empty
        // folder.
        fs::remove_all(m_Path);
        fs::create_directories(m_Path);
    }
    ~TempDir() {
        // The error_code overload does not report through an exception, which would end the
        // program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Goes straight to one sound, past the file level, so a file's "levels" have no say in what comes
// back. Malformed JSON throws, which gtest reports as a failure of the calling test.
synth::Sound ParseOne(const char* json) {
    return synth::ParseSound(nlohmann::json::parse(json), 0);
}

/// The samples of a 16-bit PCM WAV file, interleaved, with its format.
struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;

    // Zero for a default Wav, where dividing by the channel count would be undefined. A partial
    // last frame is not counted.
    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
    // Does no bounds check: `frame` must be below Frames() and `channel` below `channels`. In a
    // stereo file, frame 3 of channel 1 is samples[7].
    std::int16_t At(std::size_t frame, int channel) const {
        return samples[frame * channels + channel];
    }
};

// Reads `size` bytes (at most 4) as a little-endian number, last byte first so that each earlier
// one shifts in below it. The bytes 44 AC 00 00 in hex give AC44, which is 44100. The cast to
// unsigned char matters for bytes from 80 hex up, which a signed char would extend with ones.
std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Walks the RIFF chunks and keeps the format and the samples. Input without a RIFF/WAVE header
// gives a default Wav, with zero channels and zero frames, so callers see bad input as failed
// expectations on those fields.
Wav ParseWav(const std::string& bytes) {
    Wav wav;
    // compare() returns 0 on a match, so a nonzero result means the tag is wrong.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) return wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        // A chunk that claims more bytes than are left ends the walk, which keeps the memcpy below
        // inside `bytes`. What was read before it is still returned.
        if (at + 8 + size > bytes.size()) break;
        if (id == "fmt ") {
            // Offsets count from the chunk's id: 8 bytes of id and size, then a 2-byte format tag,
            // which is not read here. The channel count follows at 10, the rate at 12 and the bits
            // per sample at 22.
            wav.channels = static_cast<int>(Le(bytes, at + 10, 2));
            wav.rate = static_cast<int>(Le(bytes, at + 12, 4));
            wav.bits = static_cast<int>(Le(bytes, at + 22, 2));
        } else if (id == "data") {
            // Halves the byte count because a sample takes two bytes; an odd trailing byte is
            // dropped. The copy takes the bytes in the machine's own order, so it relies on a
            // little-endian host.
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), bytes.data() + at + 8, wav.samples.size() * 2);
        }
        // RIFF pads chunks to an even length without counting the pad byte in the size: a 5-byte
        // chunk moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// A file that cannot be opened leaves the text empty, and ParseWav then returns a Wav with no
// channels. A missing file therefore shows up in the caller's channel check.
Wav ReadWav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ParseWav(bytes.str());
}

/// The seam of a loop is as smooth as its neighbourhood: the step from the last sample to the
/// first, and the change of slope there, are no larger than the steps just before and after.
void ExpectSmoothSeam(const std::vector<float>& samples, const std::string& what) {
    // Widened to double so that the small differences of differences below are not lost in float
    // rounding.
    const std::vector<double> x(samples.begin(), samples.end());
    const std::size_t n = x.size();
    // The loop below reaches x[5] and x[n - 6], so very short input has to stop here.
    ASSERT_GT(n, 8u);
    // Largest step, and largest change between neighbouring steps, over the first and last few
    // samples; the seam itself is left out so that it cannot excuse its own jump.
    double local = 0, localBend = 0;
    for (std::size_t i = 1; i < 5; ++i) {
        local = std::max({local, std::fabs(x[i] - x[i - 1]), std::fabs(x[n - i] - x[n - i - 1])});
        localBend =
            std::max({localBend, std::fabs((x[i + 1] - x[i]) - (x[i] - x[i - 1])),
                      std::fabs((x[n - i] - x[n - i - 1]) - (x[n - i - 1] - x[n - i - 2]))});
    }
    const double seam = std::fabs(x[0] - x[n - 1]);
    // The step across the seam set against the step just before it. A kink can be heard even where
    // the two end samples nearly meet.
    const double bend = std::fabs((x[0] - x[n - 1]) - (x[n - 1] - x[n - 2]));
    // The added 1e-4 keeps a nearly flat neighbourhood from making the limit zero. With steps of
    // up to 0.02 around it, the seam may be 0.0301.
    EXPECT_LE(seam, 1.5 * local + 1e-4) << what;
    EXPECT_LE(bend, 1.5 * localBend + 1e-4) << what;
}

TEST(SynthEnvelope, StartsAndEndsAtZeroWithoutJumps) {
    struct Case {
        synth::Envelope env;
        double gate;
    };
    // The four envelope numbers are attack, decay, sustain and release. The gate is how long the
    // note is held, in seconds, and it may end before the attack or the decay is over.
    const Case cases[] = {
        {{0.01, 0.1, 0.5, 0.2}, 0.5},     // plain note
        {{0.0, 0.0, 1.0, 0.0}, 0.05},     // no attack or release asked for
        {{0.2, 0.1, 0.7, 0.3}, 0.05},     // released during the attack
        {{0.01, 0.3, 0.0, 0.1}, 0.1},     // released during the decay of a pluck
        {{0.005, 0.05, 0.0, 0.05}, 1.0},  // pluck held past its decay
    };
    // Length(gate) includes the release after the gate, so the sweep covers the whole sound. Both
    // ends are also asked for exactly, since the accumulated `t` may step past the last instant.
    for (const Case& c : cases) {
        const double length = c.env.Length(c.gate);
        EXPECT_EQ(c.env.Level(0, c.gate), 0.0);
        EXPECT_EQ(c.env.Level(length, c.gate), 0.0);
        double previous = 0, biggestStep = 0, peak = 0;
        for (double t = 0; t <= length; t += 1.0 / synth::kSampleRate) {
            const double level = c.env.Level(t, c.gate);
            ASSERT_GE(level, 0.0);
            ASSERT_LE(level, 1.0);
            biggestStep = std::max(biggestStep, std::fabs(level - previous));
            peak = std::max(peak, level);
            previous = level;
        }
        // Less than 0.05 per sample means a climb from 0 to 1 takes more than 20 samples, about
        // half a millisecond at 44100 Hz. Even an attack of 0 must therefore be ramped.
        EXPECT_LT(biggestStep, 0.05) << "attack " << c.env.attack << " gate " << c.gate;
        EXPECT_GT(peak, 0.1);
    }
}

TEST(SynthNotes, NamesGiveEqualTemperedPitches) {
    // A4 is 440 Hz and each semitone multiplies by the twelfth root of two, so B8, 50 semitones
    // higher, is 440 * 2^(50/12) = 7902.133. C#5 and Db5 are one pitch under two names, and C0 and
    // B8 sit at the ends of the octaves tried.
    const std::pair<const char*, double> good[] = {
        {"A4", 440.0},     {"A3", 220.0},     {"C4", 261.6256}, {"C#5", 554.3653},
        {"Db5", 554.3653}, {"Bb2", 116.5409}, {"C0", 16.3516},  {"B8", 7902.133}};
    for (const auto& [name, hz] : good) {
        const auto got = synth::NoteFrequency(name);
        ASSERT_TRUE(got) << name;
        EXPECT_NEAR(*got, hz, 1e-3) << name;
    }
    // Covers a missing octave, a letter outside A to G, lower case, an octave too high, trailing
    // text and two accidentals at once. Each must give an empty result, not a nearby pitch.
    for (const char* bad : {"", "A", "H4", "a4", "C#", "A9", "C4x", "Cb#4", "x"})
        EXPECT_FALSE(synth::NoteFrequency(bad)) << bad;
}

TEST(SynthRender, OneShotIsNormalisedAndFadedAtBothEnds) {
    // Loud overlapping voices that would clip many times over before normalising.
    const synth::Sound sound = ParseOne(R"({"name": "loud", "peakDb": -1, "voices": [
        {"wave": "square", "freq": 220, "duration": 0.2, "attack": 0, "release": 0, "gain": 40},
        {"wave": "saw", "freq": 331, "duration": 0.2, "attack": 0, "release": 0, "gain": 40},
        {"wave": "noise", "start": 0.1, "duration": 0.2, "gain": 40}],
        "echo": {"delay": 0.05, "feedback": 0.5, "mix": 0.8}})");
    const synth::Audio audio = synth::Render(sound);
    // About 0.891 of full scale. The true peak, which counts crests between samples, is what must
    // land on it; the largest sample may only be at or below it.
    const double limit = synth::FromDb(-1);
    EXPECT_NEAR(synth::TruePeak(audio, false), limit, 1e-4);
    EXPECT_LE(audio.Peak(), limit);
    const auto& x = audio.channels[0];
    EXPECT_EQ(x.front(), 0.0f);  // faded in and out, so neither end clicks
    EXPECT_EQ(x.back(), 0.0f);

    const Wav wav = ParseWav(synth::WavBytes(audio));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.Frames(), audio.Frames());
    int peak = 0;
    for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // In 16-bit steps the limit is 29204, and the check below asks for more than 26028. Rounding
    // to integers may not lift a sample over the ceiling, and the file may not come out much
    // quieter than the audio either.
    EXPECT_LE(peak, static_cast<int>(std::lround(limit * 32767)));
    EXPECT_GT(peak, std::lround(synth::FromDb(-2) * 32767));  // between-sample peaks are near
}

TEST(SynthRender, SameParametersGiveTheSameFile) {
    // Mixes noise, FM, unison and reverb, and both the parse and the render are done twice. Noise
    // that drew on state left by the first render would make the bytes differ.
    const char* json = R"({"name": "hiss", "channels": 2, "voices": [
        {"wave": "noise", "duration": 0.1, "lowpass": 3000, "lowpassEnd": 500, "pan": -0.5},
        {"wave": "sine", "freq": "E5", "duration": 0.1, "fm": {"ratio": 3.5, "index": 2, "decay": 0.05},
         "unison": {"count": 3, "cents": 9, "spread": 1}}], "reverb": {"mix": 0.3}})";
    EXPECT_EQ(synth::WavBytes(synth::Render(ParseOne(json))),
              synth::WavBytes(synth::Render(ParseOne(json))));
}

// A loop must sound as the middle of an endless repetition: its folded tails must equal what the
// pass before leaves ringing. Doubling the loop (the pattern repeats) must give the same samples
// twice over, and the seam must be as smooth as any other point.
TEST(SynthRender, LoopEqualsTheSteadyStateOfItsRepetition) {
    // Both tracks are 4 beats long (4 steps of 1, 8 steps of 0.5), so 4 beats hold the pattern
    // once and 8 hold it exactly twice. The chord comes on the last beat, 1.5 s into a 2 s loop,
    // and its 1.2 s release has to run over the end.
    const std::string loop = R"({"name": "pad", "channels": 2, "bpm": 120, "loopBeats": BEATS,
        "instruments": {"pad": {"wave": "saw", "attack": 0.3, "sustain": 0.8, "release": 1.2,
                                "lowpass": 1500, "unison": {"count": 3, "cents": 7, "spread": 0.8}},
                        "pluck": {"wave": "square", "decay": 0.2, "sustain": 0, "lowpass": 3000}},
        "tracks": [{"instrument": "pad", "step": 1, "notes": ". . . C4+E4+G4"},
                   {"instrument": "pluck", "step": 0.5, "notes": "C5 . E5 . G5 . C6 ."}],
        "echo": {"delayBeats": 0.75, "feedback": 0.5, "mix": 0.4},
        "reverb": {"mix": 0.4, "size": 0.9}})";
    // Replaces the upper-case placeholder only; the search is case-sensitive, so "loopBeats" and
    // "delayBeats" stay as they are.
    auto withBeats = [&](const char* beats) {
        std::string json = loop;
        json.replace(json.find("BEATS"), 5, beats);
        return synth::Render(ParseOne(json.c_str()));
    };
    const synth::Audio once = withBeats("4");
    const synth::Audio twice = withBeats("8");
    ASSERT_EQ(once.Frames(), 88200u);  // 4 beats at 120 bpm, exactly
    // Keeps the index b[i + a.size()] below within range.
    ASSERT_EQ(twice.Frames(), 2 * once.Frames());
    for (int ch = 0; ch < 2; ++ch) {
        const auto& a = once.channels[ch];
        const auto& b = twice.channels[ch];
        // Each sample of the short loop is compared with both halves of the long one. The limit of
        // 2e-4 is between 6 and 7 steps of a 16-bit file.
        double worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max({worst, std::fabs(static_cast<double>(a[i]) - b[i]),
                              std::fabs(static_cast<double>(a[i]) - b[i + a.size()])});
        EXPECT_LT(worst, 2e-4) << "channel " << ch;
        EXPECT_GT(std::fabs(a[100]), 1e-3) << "the chord's release wraps onto the start";
        ExpectSmoothSeam(a, "channel " + std::to_string(ch));
        // A constant offset would pass the comparison and the seam check, since it shifts every
        // sample alike, so the mean is checked by itself.
        double mean = 0;
        for (float s : a) mean += s;
        EXPECT_LT(std::fabs(mean / a.size()), 1e-6);
    }
}

TEST(SynthPattern, StepsBecomeNotesOnTheBeat) {
    // 120 bpm: a half-beat step is 0.25 s.
    const char* json = R"({"name": "tune", "bpm": 120, "loopBeats": LOOP,
        "instruments": {"lead": {"wave": "triangle", "gain": 0.8}},
        "tracks": [{"instrument": "lead", "step": 0.5, "gate": 0.5, "transpose": 12,
                    "notes": "C4 - | . E4+G4:0.5"}]})";
    std::string oneShot = json;
    // Cuts the 18 characters of the loopBeats entry, comma included. Without it the pattern is
    // played once and not repeated to fill a length.
    oneShot.replace(oneShot.find(R"("loopBeats": LOOP,)"), 18, "");
    const synth::Sound once = ParseOne(oneShot.c_str());
    ASSERT_EQ(once.voices.size(), 3u);
    EXPECT_NEAR(once.voices[0].freq, 523.2511, 1e-3);  // C5 after the transpose
    EXPECT_DOUBLE_EQ(once.voices[0].start, 0.0);
    EXPECT_DOUBLE_EQ(once.voices[0].duration, 0.25);  // two steps held, half gated
    EXPECT_DOUBLE_EQ(once.voices[0].gain, 0.8);
    // The chord's two notes share start, length and gain: one step of 0.25 s at gate 0.5 is 0.125
    // s, and the instrument's 0.8 times the velocity 0.5 is 0.4.
    for (int i : {1, 2}) {
        EXPECT_DOUBLE_EQ(once.voices[i].start, 0.75);
        EXPECT_DOUBLE_EQ(once.voices[i].duration, 0.125);
        EXPECT_DOUBLE_EQ(once.voices[i].gain, 0.4);
    }
    EXPECT_NEAR(once.voices[2].freq, 783.9909, 1e-3);  // G5

    std::string looped = json;
    looped.replace(looped.find("LOOP"), 4, "4");
    const synth::Sound loop = ParseOne(looped.c_str());
    ASSERT_EQ(loop.voices.size(), 6u);  // the two-beat pattern fills the four-beat loop
    // Voices come pass by pass: 3 to 5 are the first three again, 1 s later, so the repeated chord
    // starts at 1.75 s.
    EXPECT_DOUBLE_EQ(loop.voices[3].start, 1.0);
    EXPECT_DOUBLE_EQ(loop.voices[5].start, 1.75);
    EXPECT_EQ(loop.loopFrames, 88200);

    looped = json;
    looped.replace(looped.find("LOOP"), 4, "3.5");  // the second pass stops after its first step
    const synth::Sound partial = ParseOne(looped.c_str());
    // A loop of 3.5 beats ends at 1.75 s, just where the second chord would start. That chord is
    // left out and only the repeated first note joins the three voices of the first pass.
    ASSERT_EQ(partial.voices.size(), 4u);
    EXPECT_DOUBLE_EQ(partial.voices[3].start, 1.0);
}

TEST(SynthTool, BadParameterFilesFailWithOneClearLine) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a part of the expected error line. Some limits come from sums: a start of 40
    // s plus a duration of 40 s passes 60 s, and 3 beats at 127 bpm come to about 62503.94 frames,
    // which no loop can have. Misspelt keys must be refused, since a default used in their place
    // would go unnoticed.
    const Case cases[] = {
        {R"({"sounds": [ {"name": )", "not valid JSON"},
        {R"({"sounds": 3})", "'sounds' must be a list"},
        {R"({"sounds": [{"voices": []}]})", "sound 1: 'name' is missing"},
        {R"({"sounds": [{"name": "../up", "voices": []}]})", "plain file name"},
        {R"({"sounds": [{"name": "a", "voices": [{"wave": "sqr", "duration": 1}]}]})",
         "sound 'a', voice 1: unknown wave 'sqr'"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1, "atack": 0.1}]}]})",
         "unknown key 'atack'"},
        {R"({"sounds": [{"name": "a", "voices": [{"freq": "A4"}]}]})", "'duration' is missing"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": -1}]}]})",
         "'duration' must be between"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1e300}]}]})",
         "'duration' must be between"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1, "freq": "H4"}]}]})",
         "'H4' is not a note"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1, "freq": [440]}]}]})",
         "'freq' must be"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 40, "start": 40}]}]})",
         "longer than 60 s"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1, "gain": 0}]}]})",
         "renders only silence"},
        {R"({"sounds": [{"name": "a", "voices": [{"duration": 1}]}, {"name": "a", "voices": [{"duration": 1}]}]})",
         "'a' is defined twice"},
        {R"({"sounds": [{"name": "a", "instruments": {"i": {}}, "tracks": [{"instrument": "i", "step": 1, "notes": "x"}]}]})",
         "tracks need 'bpm'"},
        {R"({"sounds": [{"name": "a", "bpm": 120, "tracks": [{"instrument": "nope", "step": 1, "notes": "x"}]}]})",
         "unknown instrument 'nope'"},
        {R"({"sounds": [{"name": "a", "bpm": 120, "instruments": {"i": {}}, "tracks": [{"instrument": "i", "step": 1, "notes": "C4 Q4"}]}]})",
         "'Q4' is not a note"},
        {R"({"sounds": [{"name": "a", "bpm": 120, "instruments": {"i": {}}, "tracks": [{"instrument": "i", "step": 1, "notes": "C4:loud"}]}]})",
         "velocity"},
        {R"({"sounds": [{"name": "a", "bpm": 127, "loopBeats": 3, "voices": [{"duration": 1}]}]})",
         "whole number"},
        {R"({"levels": {"effects": 3}, "sounds": []})", "levels: 'effects' must be between"},
        {R"({"levels": {"musik": -20}, "sounds": []})", "levels: unknown key 'musik'"},
        {R"({"sounds": [{"name": "a", "loudness": "loud", "voices": [{"duration": 1}]}]})",
         "sound 'a': 'loudness' must be a number"},
    };
    TempDir dir;
    const fs::path params = dir.Path() / "sounds.json";
    const fs::path out = dir.Path() / "out";
    const std::string paramsArg = params.string(), outArg = out.string();
    // Holds pointers into paramsArg and outArg, so both strings must outlive the calls to Run.
    const char* argv[] = {"synth", paramsArg.c_str(), outArg.c_str()};
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Run opens the file.
        std::ofstream(params, std::ios::trunc) << c.json;
        std::ostringstream stdoutText, stderrText;
        EXPECT_EQ(synth::Run(3, argv, stdoutText, stderrText), 1) << c.json;
        const std::string error = stderrText.str();
        // rfind with position 0 matches only at the very start of the text, so nothing may be
        // printed ahead of the prefix.
        EXPECT_EQ(error.rfind("synth: error: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    // Most cases name their sound 'a', and the duplicate case even has a valid first 'a', so this
    // also shows that no file is written ahead of a later error.
    EXPECT_FALSE(fs::exists(out / "a.wav"));

    std::ostringstream ignored, usage, missing;
    // A count of 2 hides the output folder from Run. Wrong usage exits with 2, apart from the 1
    // given for a parameter file that is bad or cannot be read.
    EXPECT_EQ(synth::Run(2, argv, ignored, usage), 2);
    EXPECT_NE(usage.str().find("usage: synth"), std::string::npos);
    const std::string nowhere = (dir.Path() / "none.json").string();
    const char* missingArgv[] = {"synth", nowhere.c_str(), outArg.c_str()};
    EXPECT_EQ(synth::Run(3, missingArgv, ignored, missing), 1);
    EXPECT_NE(missing.str().find("cannot read"), std::string::npos);
}

TEST(SynthWav, OverloadsSaturateInsteadOfWrapping) {
    const float inf = std::numeric_limits<float>::infinity();
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. Half of it, 16383.5,
    // rounds away from zero to 16384. The huge and infinite values need limiting before the
    // conversion, because converting an out-of-range float to an integer is undefined in C++, and
    // NaN needs a case of its own.
    const std::pair<float, std::int16_t> cases[] = {
        {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767},      {-1.0f, -32767},
        {1.5f, 32767}, {-3.0f, -32767}, {1e30f, 32767},     {-1e30f, -32767},
        {inf, 32767},  {-inf, -32767},  {std::nanf(""), 0},
    };
    synth::Audio audio;
    audio.channels.emplace_back();
    for (const auto& c : cases) audio.channels[0].push_back(c.first);
    const Wav wav = ParseWav(synth::WavBytes(audio));
    // Guards the indexing below, and shows that no sample was dropped for its value.
    ASSERT_EQ(wav.Frames(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(wav.At(i, 0), cases[i].second) << "sample " << cases[i].first;
}

// Loudness comes from the file's levels, a sound's own loudness wins, and the true-peak ceiling
// wins over both, with one warning line, so a sound never clips to be as loud as the rest.
TEST(SynthRender, SoundsComeToTheirLoudnessUnderTheCeiling) {
    TempDir dir;
    const fs::path params = dir.Path() / "sounds.json";
    // 'hum' and 'loop' take the file's effects and music levels, while 'chime' and 'tick' set
    // their own. The gains of 7 and 0.01 are far apart on purpose: the final level must not depend
    // on them. 'tick' lasts only about 6 ms and asks for -6 under a -3 dB peak.
    std::ofstream(params) << R"({"levels": {"effects": -18, "music": -26}, "sounds": [
        {"name": "hum", "voices": [{"wave": "saw", "freq": 110, "duration": 0.6, "lowpass": 900,
                                    "gain": 7}]},
        {"name": "chime", "loudness": -15, "voices": [{"wave": "sine", "freq": "E6",
         "duration": 0.05, "decay": 0.4, "sustain": 0, "release": 0.3, "gain": 0.01}]},
        {"name": "tick", "loudness": -6, "peakDb": -3, "voices": [{"wave": "noise",
         "duration": 0.003, "decay": 0.003, "sustain": 0, "release": 0.003}]},
        {"name": "loop", "channels": 2, "bpm": 120, "loopBeats": 4,
         "instruments": {"pad": {"wave": "triangle", "attack": 0.2, "release": 0.5}},
         "tracks": [{"instrument": "pad", "step": 2, "notes": "C4+G4 A3+E4"}]}]})";
    struct Expect {
        double loudness;
        bool ceilingBound;
    };
    const std::map<std::string, Expect> expected = {{"hum", {-18, false}},
                                                    {"chime", {-15, false}},
                                                    {"tick", {-6, true}},
                                                    {"loop", {-26, false}}};
    for (const synth::Sound& sound : synth::LoadSounds(params)) {
        // at() throws for a name not in the table, so an unexpected sound fails the test.
        const Expect& e = expected.at(sound.name);
        ASSERT_TRUE(sound.loudness) << sound.name;
        EXPECT_EQ(*sound.loudness, e.loudness) << sound.name;
        synth::Level level;
        // `level` is what Render reports about its own result. The checks below measure the
        // returned audio again, so report and audio must agree.
        const synth::Audio audio = synth::Render(sound, &level);
        const bool loop = sound.loopFrames > 0;
        const double truePeakDb = synth::ToDb(synth::TruePeak(audio, loop));
        EXPECT_LE(truePeakDb, sound.peakDb + 0.01) << sound.name;
        EXPECT_NEAR(level.truePeakDb, truePeakDb, 0.05) << sound.name;
        EXPECT_NEAR(level.loudness, synth::Loudness(audio, loop), 0.05) << sound.name;
        EXPECT_EQ(level.ceilingBound, e.ceilingBound) << sound.name;
        // Held by the ceiling means both that the true peak sits on it and that the sound stays
        // over 1 dB below the loudness asked for. Otherwise the target itself must be met.
        if (e.ceilingBound) {
            EXPECT_NEAR(truePeakDb, sound.peakDb, 0.01) << sound.name;
            EXPECT_LT(level.loudness, e.loudness - 1) << sound.name;
        } else {
            EXPECT_NEAR(level.loudness, e.loudness, 0.05) << sound.name;
        }
    }

    const std::string paramsArg = params.string(), outArg = (dir.Path() / "out").string();
    const char* argv[] = {"synth", paramsArg.c_str(), outArg.c_str()};
    std::ostringstream out, err;
    // The same file through the command line: stopping at the ceiling is a warning, not an error,
    // so the exit code stays 0 and only 'tick' gets a line.
    EXPECT_EQ(synth::Run(3, argv, out, err), 0);
    const std::string warning = err.str();
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_EQ(warning.rfind("synth: warning: 'tick' stays ", 0), 0u) << warning;
}

// Every sound the game ships, synthesized from its parameters: none may clip, the effects are
// matched to each other, the UI clicks sit a little under them, and the two loops are matched
// to each other well under the effects. An edit of any sound's parameters is held to this.
TEST(GameSounds, EffectsAndLoopsAreMatchedAndNeverClip) {
    const fs::path params = fs::path(STARFLOE_SOURCE_DIR) / "assets/audio/sounds.json";
    const std::set<std::string> clicks = {"buttonClick", "buttonBack"};
    // Fixed at -1 dB for all shipped sounds, whatever peakDb they set. A sound that raises its own
    // ceiling above this fails here.
    const double ceiling = synth::FromDb(-1);
    std::map<std::string, double> effects, uiClicks, loops;
    for (const synth::Sound& sound : synth::LoadSounds(params)) {
        const synth::Audio audio = synth::Render(sound);
        const bool loop = sound.loopFrames > 0;
        // `loop` makes the measurement run across the seam; a one-shot is measured with silence
        // around it. The factor 1.001 allows for small differences in measuring.
        EXPECT_LE(synth::TruePeak(audio, loop), ceiling * 1.001) << sound.name;
        const Wav wav = ParseWav(synth::WavBytes(audio));
        int peak = 0;
        for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LE(peak, std::lround(ceiling * 32767)) << sound.name;
        const double loudness = synth::Loudness(audio, loop);
        (loop ? loops : clicks.count(sound.name) ? uiClicks : effects)[sound.name] = loudness;
    }
    // These must come before range(), which dereferences the extremes and so needs maps that are
    // not empty. The click count also proves that both names in `clicks` were found.
    ASSERT_EQ(loops.size(), 2u);
    ASSERT_EQ(uiClicks.size(), clicks.size());
    ASSERT_GE(effects.size(), 16u);
    auto range = [](const std::map<std::string, double>& levels) {
        const auto [low, high] =
            std::minmax_element(levels.begin(), levels.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        return std::pair(low->second, high->second);
    };
    // With effects from -19 to -17.5, the spread of 1.5 passes. Clicks may then lie from -27 to
    // -17.5 and loops from -31 to -25, the two loops within 1 of each other. The limits hang on
    // the quietest and loudest effect, so changing one effect can move them for the rest.
    const auto [quietest, loudest] = range(effects);
    EXPECT_LE(loudest - quietest, 2.0)
        << "effects from " << quietest << " to " << loudest << " LUFS";
    for (const auto& [name, loudness] : uiClicks) {
        EXPECT_LE(loudness, loudest) << name;
        EXPECT_GE(loudness, quietest - 8) << name;
    }
    const auto [quietLoop, loudLoop] = range(loops);
    EXPECT_LE(loudLoop - quietLoop, 1.0);
    EXPECT_LE(loudLoop, quietest - 6) << "the music must sit under the effects";
    EXPECT_GE(quietLoop, quietest - 12) << "the music must still be heard";
}

// The files the build made from assets/audio/sounds.json: every clip the game plays, at the
// levels and lengths it expects.
TEST(GameSounds, EveryClipIsThereAtAGoodLevel) {
    const fs::path dir = fs::path(STARFLOE_BUILD_ASSETS) / "audio";
    struct Clip {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Clip effects[] = {
        {"getFish_1", 0.1, 1.0},       {"getFish_2", 0.1, 1.0},
        {"getFish_3", 0.1, 1.0},       {"buttonClick", 0.01, 0.3},
        {"buttonBack", 0.05, 0.6},     {"tapToContinue", 0.1, 1.5},
        {"surfSelect", 0.3, 2.0},      {"genderSelect", 0.05, 1.0},
        {"buttonBuy", 0.2, 2.0},       {"penguineExplosion", 0.3, 2.0},
        {"penguineRevival", 0.5, 3.0}, {"openChest", 0.4, 3.0},
        {"goldSound", 0.1, 1.5},       {"dead", 0.3, 2.5},
        {"giftFlying", 0.3, 2.0},      {"giftStop", 0.1, 1.5},
        {"laserPrepare", 0.9, 1.3},    {"laserShoot", 0.1, 1.0},
    };
    // The -1 dB ceiling as a 16-bit value, 29204. A peak must also be above a quarter of it, 7301,
    // so that a nearly silent file fails.
    const double limit = std::lround(synth::FromDb(-1) * 32767);
    auto check = [&](const Wav& wav, const std::string& name) {
        EXPECT_EQ(wav.rate, 44100) << name;
        EXPECT_EQ(wav.bits, 16) << name;
        ASSERT_GT(wav.Frames(), 0u) << name;
        // Channels are measured one by one, so a silent or offset side of a stereo file cannot
        // hide behind the other.
        for (int ch = 0; ch < wav.channels; ++ch) {
            double sum = 0, squares = 0, peak = 0;
            for (std::size_t i = 0; i < wav.Frames(); ++i) {
                const double s = wav.At(i, ch);
                sum += s;
                squares += s * s;
                peak = std::max(peak, std::fabs(s));
            }
            const double n = static_cast<double>(wav.Frames());
            EXPECT_LE(peak, limit) << name;
            EXPECT_GT(peak, limit / 4) << name;
            EXPECT_LT(std::fabs(sum / n), 20) << name << ": DC offset";
            // RMS against full scale. The bounds of -30 and -8 dB correspond to sample values of
            // about 1036 and 13045.
            const double rmsDb = synth::ToDb(std::sqrt(squares / n) / 32767);
            EXPECT_GT(rmsDb, -30) << name;
            EXPECT_LT(rmsDb, -8) << name;
        }
    };
    for (const Clip& clip : effects) {
        const Wav wav = ReadWav(dir / (std::string(clip.name) + ".wav"));
        // A missing or unreadable file has 0 channels and ends the test here, before the rate is
        // used as a divisor.
        ASSERT_EQ(wav.channels, 1) << clip.name;
        check(wav, clip.name);
        const double seconds = static_cast<double>(wav.Frames()) / wav.rate;
        EXPECT_GE(seconds, clip.minSeconds) << clip.name;
        EXPECT_LE(seconds, clip.maxSeconds) << clip.name;
        // 50 of 32767 is about 0.15 % of full scale, so playback starts and stops close to
        // silence.
        EXPECT_LT(std::abs(wav.At(0, 0)), 50) << clip.name << " starts with a click";
        EXPECT_LT(std::abs(wav.At(wav.Frames() - 1, 0)), 50) << clip.name << " ends with a click";
    }
    // Lengths are 32 beats times 60 over the tempo: at 84 bpm that is 1008000 frames and at 126
    // bpm 672000. Both are whole numbers, so the frame count can be compared exactly; a loop even
    // one frame off would drift from the beat.
    const std::pair<const char*, double> music[] = {{"music_menu", 32 * 60.0 / 84},
                                                    {"music_ingame", 32 * 60.0 / 126}};
    for (const auto& [name, seconds] : music) {
        const Wav wav = ReadWav(dir / (std::string(name) + ".wav"));
        ASSERT_EQ(wav.channels, 2) << name;
        check(wav, name);
        EXPECT_EQ(wav.Frames(), static_cast<std::size_t>(std::lround(seconds * 44100))) << name;
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<float> x(wav.Frames());
            // Scaled back to the range -1 to 1 that the fixed slack in ExpectSmoothSeam is meant
            // for; there 1e-4 is about three 16-bit steps.
            for (std::size_t i = 0; i < x.size(); ++i) x[i] = wav.At(i, ch) / 32767.0f;
            ExpectSmoothSeam(x, name);
        }
    }
}

}  // namespace
