/*
 * Encodes audio as a WAV file in memory, then puts it on disk under a temporary name and renames
 * it. The header is a fixed 44 bytes, followed by the samples interleaved frame by frame, one
 * 16-bit value per channel.
 */
#include "tools/synth/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace synth {

std::string WavBytes(const Audio& audio) {
    const auto channels = static_cast<std::uint32_t>(audio.channels.size());
    const auto frames = static_cast<std::uint32_t>(audio.Frames());
    const std::uint32_t dataBytes = frames * channels * 2;
    std::string out;
    out.reserve(44 + dataBytes);
    // Shifting out the lowest byte first gives little-endian output whatever the host's byte
    // order.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // Counts the bytes after this field: 100 stereo frames are 400 data bytes, so 436 here in a
    // file of 444.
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
            // Saturate before rounding: an overload must hit full scale on its own side, never
            // wrap round to the other.
            const double x =
                std::isnan(c[i]) ? 0.0 : std::clamp(static_cast<double>(c[i]), -1.0, 1.0);
            // The scale is the same on both sides, so -1.0 gives -32767 and -32768 is not used.
            const auto q = static_cast<std::int16_t>(std::lround(x * 32767));
            u16(static_cast<std::uint32_t>(static_cast<std::uint16_t>(q)));
        }
    }
    return out;
}

void WriteWav(const std::filesystem::path& file, const Audio& audio) {
    // Next to the target, so the rename stays within one folder.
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

}  // namespace synth
