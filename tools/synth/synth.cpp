/*
 * Turns a parameter file into a folder of WAV files and reports the outcome as an exit code. The
 * whole file is loaded before the output folder is made, so a mistake in it writes nothing. Each
 * sound is then rendered, written and reported on before the next one starts, so a failure midway
 * leaves the earlier files in place.
 */
#include "tools/synth/synth.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <string>
#include <system_error>
#include <vector>

#include "tools/synth/sound.h"
#include "tools/synth/sounds_file.h"
#include "tools/synth/wav.h"

namespace synth {

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // With argc 0 there is no program name to skip, and min keeps the range empty instead of
    // reversed.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // Taken out before the count below, so the flag may stand anywhere among the arguments.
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
        // A folder that already exists sets no error here.
        if (error) throw Error("cannot create " + dir.string() + ": " + error.message());
        for (const Sound& sound : sounds) {
            Level level;
            const Audio audio = Render(sound, &level);
            WriteWav(dir / (sound.name + ".wav"), audio);
            if (level.ceilingBound) {
                // For example, a target of -16 and a reached -18.5 print as 2.5 dB under.
                err << "synth: warning: '" << sound.name << "' stays " << std::fixed
                    << std::setprecision(1) << *sound.loudness - level.loudness
                    << " dB under its loudness: its peaks reach the ceiling first\n";
            }
            if (report) {
                out << std::left << std::setw(20) << sound.name << std::right << std::fixed
                    << std::setprecision(2) << std::setw(7) << audio.Seconds() << " s  "
                    << audio.channels.size() << " ch  peak " << std::setprecision(1) << std::setw(5)
                    << ToDb(audio.Peak()) << " dBFS  true peak " << std::setw(5) << level.truePeakDb
                    << " dBFS  loudness " << std::setw(5) << level.loudness << " LUFS  rms "
                    << std::setw(5) << ToDb(audio.Rms()) << " dBFS  "
                    << (44 + audio.Frames() * audio.channels.size() * 2) / 1024 << " KiB\n";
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
    // Both handlers fall through to here; 2 is kept for wrong usage.
    return 1;
}

}  // namespace synth
