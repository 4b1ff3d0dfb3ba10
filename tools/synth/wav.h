#pragma once

// The WAV files the game loads.

#include <filesystem>
#include <string>

#include "tools/synth/sound.h"

namespace synth {

/// 16-bit PCM little-endian WAV bytes of `audio`; samples beyond full scale saturate.
std::string WavBytes(const Audio& audio);
/// Writes the file through a temporary name, so an interrupted build leaves no half file.
void WriteWav(const std::filesystem::path& file, const Audio& audio);

}  // namespace synth
