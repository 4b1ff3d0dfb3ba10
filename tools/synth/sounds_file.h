#pragma once

// Reading the designer's parameter file, assets/audio/sounds.json, into sounds.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/synth/sound.h"

namespace synth {

/// Frequency in Hz of a note name such as "A4", "C#3" or "Bb5" (A4 = 440 Hz).
std::optional<double> NoteFrequency(std::string_view name);
/// The file's loudness targets in LUFS by kind of sound; a sound's own "loudness" wins.
struct Levels {
    std::optional<double> effects;  // one-shots
    std::optional<double> music;    // loops
};

/// Reads the sound at `index` of the file's list; throws Error, naming the place, on a mistake.
Sound ParseSound(const nlohmann::json& json, std::size_t index, const Levels& levels = {});
/// Reads and parses a parameter file: {"levels": {...}, "sounds": [ ... ]}. Throws Error on the
/// first mistake.
std::vector<Sound> LoadSounds(const std::filesystem::path& file);

}  // namespace synth
