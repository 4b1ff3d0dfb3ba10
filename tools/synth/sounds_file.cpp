/*
 * Reads the JSON parameter file and turns it into Sound values with their voices laid out in time.
 * LoadSounds parses the text, ParseSounds reads the shared loudness targets and then has
 * ParseSound build each entry, which collects voices given directly and voices from tracks that
 * play named instruments. JSON objects are read through Fields, which checks types and ranges and
 * remembers the keys asked for, so Finish has to come after the last read. A mistake is thrown as
 * an Error that names its place, and LoadSounds puts the file name in front.
 */
#include "tools/synth/sounds_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace synth {
namespace {

/// Loudness targets a designer may ask for, LUFS.
constexpr double kMinLoudness = -60;
constexpr double kMaxLoudness = -3;

/// FNV-1a, for seeds that follow a sound's name.
std::uint32_t Hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) {
        // The cast keeps bytes above 127 from being sign-extended, so the seed is the same whether
        // char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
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
        // Marked even when the key is absent: asking for a key is what makes it known to Finish.
        m_Used.insert(key);
        const auto it = m_Json.find(key);
        return it == m_Json.end() ? nullptr : &*it;
    }
    // Does not mark the key as read, so a key tested here still has to be fetched, or Finish
    // reports it.
    bool Has(const std::string& key) const { return m_Json.contains(key); }

    // The fallback is returned without a range check; only a value from the file is checked.
    double Number(const std::string& key, double fallback, double low, double high) {
        const nlohmann::json* value = Find(key);
        if (!value) return fallback;
        if (!value->is_number()) Fail("'" + key + "' must be a number");
        return InRange(key, value->get<double>(), low, high);
    }
    double RequiredNumber(const std::string& key, double low, double high) {
        if (!Has(key)) Fail("'" + key + "' is missing");
        // The 0 is never returned, since a missing key has already failed.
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
            // A note's pitch is used as it is; the range below is for plain numbers.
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
        // Written as a negation so that a NaN, which fails both comparisons, is rejected too.
        if (!(value >= low && value <= high)) {
            std::ostringstream text;
            text << "'" << key << "' must be between " << low << " and " << high << " (got "
                 << value << ")";
            Fail(text.str());
        }
        return value;
    }

    // A reference, not a copy: the JSON value must outlive this reader.
    const nlohmann::json& m_Json;
    std::string m_Where;
    std::set<std::string> m_Used;
};

/// The pattern of chords a voice repeats at growing pitch (an arpeggio in one line).
struct Arp {
    // Offsets from the voice's own pitch, one per note in playing order. A step of 0 starts them
    // all together, as a chord.
    std::vector<double> semitones;
    double step = 0.08;     // seconds between notes
    double gainStep = 1.0;  // each note's gain times this
};

Wave ParseWave(Fields& f) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise}};
    const std::string name = f.String("wave", "sine");
    const auto it = kWaves.find(name);
    if (it == kWaves.end())
        f.Fail("unknown wave '" + name + "' (sine, triangle, square, saw, noise)");
    // Fail does not return, so the iterator is valid here.
    return it->second;
}

/// Reads a voice (a note, or an instrument when `instrument` is true: then start and duration
/// come from the track). Returns the voice and its arpeggio, if any.
std::pair<Voice, std::optional<Arp>> ParseVoice(const nlohmann::json& json,
                                                const std::string& where, bool instrument) {
    Fields f(json, where);
    Voice v;
    v.wave = ParseWave(f);
    v.freq = f.Frequency("freq", 440);
    if (f.Has("freqEnd") && f.Has("sweep")) f.Fail("give 'freqEnd' or 'sweep', not both");
    // Stored as an interval: 440 to 880 Hz gives 12 semitones, 440 to 110 Hz gives -24. When a
    // track plays an instrument at another pitch, the interval moves along with the note.
    if (f.Has("freqEnd")) v.sweep = 12 * std::log2(f.Frequency("freqEnd", v.freq) / v.freq);
    // Must follow the line above: without a 'sweep' key the fallback keeps the interval worked out
    // there.
    v.sweep = f.Number("sweep", v.sweep, -60, 60);
    v.sweepTime = f.Number("sweepTime", 0, 0, kMaxSeconds);
    v.sweepCurve = f.Number("sweepCurve", 1, 0.1, 10);
    // An instrument that gives 'start' or 'duration' fails in Finish, as neither key is asked for.
    if (!instrument) {
        v.start = f.Number("start", 0, 0, kMaxSeconds);
        v.duration = f.RequiredNumber("duration", 0.001, kMaxSeconds);
    }
    // The fallbacks are the defaults of Envelope itself, so an omitted key leaves its field
    // unchanged.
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
        // A nested object gets its own Fields, so a mistyped key inside it is reported with its
        // place as well.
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
    // A falling sweep is highest at its start, so it counts as 0 here. 9000 Hz with 12 semitones
    // up reaches exactly 18000 and passes.
    if (v.freq * std::exp2(std::max(0.0, v.sweep) / 12) > 18000)
        f.Fail("the pitch sweeps above 18000 Hz");
    f.Finish();
    return {v, arp};
}

/// The voice itself, or one copy per arpeggio note.
void AddVoice(const Voice& v, const std::optional<Arp>& arp, std::vector<Voice>& out) {
    if (!arp) {
        out.push_back(v);
        return;
    }
    // Offsets count from the voice's own pitch, while the gain compounds. With offsets 0, 4 and 7,
    // a step of 0.08 and a gainStep of 0.5, a 440 Hz voice of gain 1 gives about 440, 554 and 659
    // Hz, starting 0, 0.08 and 0.16 s in, with gains 1, 0.5 and 0.25. Each note keeps the full
    // duration, so notes overlap when that is longer than the step.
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
    // Pitches and velocity matter for Notes only. A Hold lengthens the Notes step before it; after
    // a Rest it is silent too.
    enum Kind { Rest, Hold, Notes } kind = Rest;
    std::vector<std::optional<double>> pitches;  // Hz; nullopt = the instrument's own pitch ("x")
    double velocity = 1;
};

/// Parses "C4+E4+G4:0.7", "x", "." (rest) or "-" (hold the step before).
Step ParseStep(std::string_view token, const Fields& f) {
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
        // strtod must have consumed the whole text, so "0.7x" fails. Empty text needs its own
        // test, because endPtr then already points at the terminating zero. The negated range also
        // catches a NaN.
        if (number.empty() || *endPtr != '\0' || !(step.velocity >= 0 && step.velocity <= 4))
            f.Fail("step '" + std::string(token) + "': velocity after ':' must be a number 0..4");
    }
    while (!notes.empty()) {
        const auto plus = notes.find('+');
        // Without a '+' the position is npos, and substr then takes all that is left.
        const std::string_view name = notes.substr(0, plus);
        if (name == "x") {
            step.pitches.push_back(std::nullopt);
        } else if (const auto hz = NoteFrequency(name)) {
            step.pitches.push_back(*hz);
        } else {
            f.Fail("step '" + std::string(token) + "': '" + std::string(name) +
                   "' is not a note (like \"A4\", \"C#5\", \"Bb2\"), 'x', '.' or '-'");
        }
        // Has to come before the next line: npos + 1 wraps to 0, which would read the same name
        // again without end.
        if (plus == std::string_view::npos) break;
        notes = notes.substr(plus + 1);
        if (notes.empty()) f.Fail("step '" + std::string(token) + "' ends with '+'");
    }
    return step;
}

/// Turns a track (an instrument playing a pattern of steps) into voices. In a loop the pattern
/// repeats until the loop is full.
void ParseTrack(const nlohmann::json& json, const std::string& where,
                const std::map<std::string, std::pair<Voice, std::optional<Arp>>>& instruments,
                double bpm, double loopBeats, std::vector<Voice>& out) {
    Fields f(json, where);
    const std::string name = f.String("instrument", "");
    const auto it = instruments.find(name);
    if (it == instruments.end()) f.Fail("unknown instrument '" + name + "'");
    const double stepBeats = f.RequiredNumber("step", 1.0 / 64, 64);
    const double gain = f.Number("gain", 1, 0, 100);
    const double gate = f.Number("gate", 1, 0.01, 1);
    const double transpose = f.Number("transpose", 0, -48, 48);
    // Tells an absent pan from a pan of 0: without the key each note keeps the instrument's own.
    const bool panned = f.Has("pan");
    const double pan = f.Number("pan", 0, -1, 1);
    std::string text;
    if (const nlohmann::json* notes = f.Find("notes")) {
        if (notes->is_string()) {
            text = notes->get<std::string>();
        } else if (notes->is_array()) {
            for (const auto& line : *notes) {
                if (!line.is_string()) f.Fail("'notes' must be a string or a list of strings");
                // The added space keeps the last step of one line apart from the first step of the
                // next.
                text += line.get<std::string>() + " ";
            }
        } else {
            f.Fail("'notes' must be a string or a list of strings");
        }
    }
    f.Finish();

    std::vector<Step> steps;
    std::istringstream tokens(text);
    // Steps are separated by white space. A '|' only marks bars for the reader and takes up no
    // time.
    for (std::string token; tokens >> token;)
        if (token != "|") steps.push_back(ParseStep(token, f));
    if (steps.empty()) f.Fail("'notes' has no steps");

    // ParseSound has checked that bpm is above 0 before it reads any track.
    const double secondsPerBeat = 60.0 / bpm;
    const double patternBeats = stepBeats * static_cast<double>(steps.size());
    // The small tolerance lets a pattern that fills the loop exactly pass despite rounding.
    if (loopBeats > 0 && patternBeats > loopBeats + 1e-9)
        f.Fail("the pattern is longer than the loop");
    // A pattern shorter than the loop repeats; the last pass may stop part way.
    const int passes =
        loopBeats > 0 ? static_cast<int>(std::ceil(loopBeats / patternBeats - 1e-9)) : 1;
    const auto& [instrument, arp] = it->second;
    // A pattern of 6 beats in a loop of 16 needs ceil(2.67) = 3 passes, the last of which stops
    // after 4 beats. The 1e-9 taken off above keeps a ratio a hair over a whole number from adding
    // a pass.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Only a Notes step makes voices; the Hold steps after it are counted into its length.
            // "C4 - - ." with half-beat steps holds the note for 1.5 beats, which at 120 bpm and a
            // gate of 1 is 0.75 s. The count stops at the end of the pattern, so a hold does not
            // reach into the next pass.
            if (steps[i].kind != Step::Notes) continue;
            std::size_t held = 1;
            while (i + held < steps.size() && steps[i + held].kind == Step::Hold) ++held;
            const double beat = pass * patternBeats + stepBeats * static_cast<double>(i);
            // A note must start inside the loop, but one that rings past the end is kept whole,
            // because Render folds the rest onto the start.
            if (loopBeats > 0 && beat >= loopBeats - 1e-9) break;
            for (const auto& pitch : steps[i].pitches) {
                Voice v = instrument;
                if (pitch) v.freq = *pitch;
                // Applies to the instrument's own pitch ("x") as well as to a written note.
                v.freq *= std::exp2(transpose / 12);
                v.start = beat * secondsPerBeat;
                v.duration = stepBeats * static_cast<double>(held) * gate * secondsPerBeat;
                // Instrument, track and step multiply: 0.5 * 0.8 * 0.7 gives 0.28.
                v.gain *= gain * steps[i].velocity;
                if (panned) v.pan = pan;
                // An instrument's arpeggio is played anew from each note of a chord.
                AddVoice(v, arp, out);
            }
        }
    }
}

/// Every sound of a parameter file: {"sounds": [ ... ]}. Throws Error on the first mistake.
std::vector<Sound> ParseSounds(const nlohmann::json& doc) {
    Fields f(doc, "the file");
    const nlohmann::json* list = f.Find("sounds");
    if (!list || !list->is_array()) f.Fail("'sounds' must be a list");
    // Fetched only so that Finish accepts the key.
    f.Find("about");  // free text for the designers
    Levels levels;
    if (const nlohmann::json* j = f.Find("levels")) {
        Fields g(*j, "levels");
        // Testing first keeps an absent target empty instead of 0. A sound without any target is
        // brought up to its peak ceiling.
        if (g.Has("effects")) levels.effects = g.Number("effects", 0, kMinLoudness, kMaxLoudness);
        if (g.Has("music")) levels.music = g.Number("music", 0, kMinLoudness, kMaxLoudness);
        g.Finish();
    }
    f.Finish();
    std::vector<Sound> sounds;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        sounds.push_back(ParseSound((*list)[i], i, levels));
        if (!names.insert(sounds.back().name).second)
            throw Error("sound '" + sounds.back().name + "' is defined twice");
    }
    return sounds;
}

}  // namespace

std::optional<double> NoteFrequency(std::string_view name) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return std::nullopt;
    const char letter = name[0];
    // The letter indexes kSemitone, so anything outside A to G has to leave before that; lower
    // case is refused too.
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
    // The length test has to come first: for "C#" the index is already 2, and name[2] would lie
    // past the end.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
    // Octaves begin at C. A4 is 12 * 5 + 9 = 69, thus 440 Hz, and Bb2 is 12 * 3 + 11 - 1 = 46,
    // about 116.5 Hz. An accidental may cross the octave, so Cb4 equals B3.
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

Sound ParseSound(const nlohmann::json& json, std::size_t index, const Levels& levels) {
    // Counted from 1 for the reader, and used only until the name is known.
    std::string where = "sound " + std::to_string(index + 1);
    Fields f(json, where);
    Sound s;
    s.name = f.String("name", "");
    if (s.name.empty()) f.Fail("'name' is missing");
    // Separators, dots and zero bytes are refused, so a name cannot carry a path or an extension.
    if (s.name.find_first_of("/\\.") != std::string::npos || s.name.find('\0') != std::string::npos)
        f.Fail("name '" + s.name + "' must be a plain file name without extension");
    where = "sound '" + s.name + "'";
    f.Rename(where);
    Fields& g = f;
    s.channels = static_cast<int>(g.Number("channels", 1, 1, 2));
    if (s.channels != 1 && s.channels != 2) g.Fail("'channels' must be 1 or 2");
    s.peakDb = g.Number("peakDb", -1, -40, -1);
    // The default comes from the name, so a sound's noise stays the same when other sounds are
    // added or moved. A double holds 32-bit integers exactly, so the hash passes through Number
    // unchanged.
    const std::uint32_t seed =
        static_cast<std::uint32_t>(g.Number("seed", Hash(s.name), 0, 4294967295.0));

    const double bpm = g.Number("bpm", 0, 0, 400);
    const double loopBeats = g.Number("loopBeats", 0, 0, 1024);
    if (loopBeats > 0) {
        if (bpm <= 0) g.Fail("a loop needs 'bpm'");
        // 16 beats at 120 bpm are 352800 samples, while 1 beat at 130 bpm is about 20353.85 and
        // fails. The tolerance below covers only rounding in the arithmetic.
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
    // Needs loopFrames from above to choose the shared target; the sound's own 'loudness' then
    // overrides it.
    s.loudness = s.loopFrames > 0 ? levels.music : levels.effects;
    if (g.Has("loudness")) s.loudness = g.Number("loudness", 0, kMinLoudness, kMaxLoudness);

    if (const nlohmann::json* voices = g.Find("voices")) {
        if (!voices->is_array()) g.Fail("'voices' must be a list");
        for (std::size_t i = 0; i < voices->size(); ++i) {
            auto [voice, arp] =
                ParseVoice((*voices)[i], where + ", voice " + std::to_string(i + 1), false);
            AddVoice(voice, arp, s.voices);
        }
    }
    // Read before the tracks, which look instruments up by name. Instruments add no voices by
    // themselves.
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
        // Has to wait until all voices are collected, since the seed depends on the position in
        // the list. The multiplier is odd, so its products stay distinct when they wrap at 32 bits
        // and no two voices share a seed. The first voice gets the sound's own.
        v.seed = seed + static_cast<std::uint32_t>(i) * 2654435761u;
        end = std::max(end, v.start + v.env.Length(v.duration));
    }
    // The end includes each voice's release but not the echo and reverb tails, which Render adds
    // on top.
    if (end > kMaxSeconds) g.Fail("lasts longer than 60 s");

    if (const nlohmann::json* j = g.Find("echo")) {
        Fields e(*j, where + ", echo");
        Echo echo;
        // When 'delayBeats' is present 'delay' is not read, so giving both fails in Finish. 0.75
        // beats at 120 bpm are 0.375 s.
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

std::vector<Sound> LoadSounds(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // A syntax mistake leaves as an Error too, just like a mistake in the values.
        throw Error(file.filename().string() + " is not valid JSON: " + e.what());
    }
    try {
        return ParseSounds(doc);
    } catch (const Error& e) {
        // The inner message already names the place within the file, so only the file name is
        // added here, without its directory.
        throw Error(file.filename().string() + ": " + e.what());
    }
}

}  // namespace synth
