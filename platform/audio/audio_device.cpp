/*
 * Opens SDL_mixer, falling back to the dummy driver, decodes wav files into clips and plays them
 * on numbered channels. Requests go to both the mixer and a per-channel record. With a real device
 * the mixer answers whether a channel is busy, playing or paused; otherwise the record does, with
 * Update running its clock. Reserved channels fill the low numbers and automatic picks start above
 * them. Clips must outlive their playback, so teardown halts the channels before freeing clips,
 * and frees clips before closing the mixer.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <vector>

#include "platform/log/log.h"

namespace platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;

/// Volume 0..1 for the mixer's 0..128; NaN counts as silence.
float Clamp01(float volume) {
    // std::clamp would let NaN through, since both of its comparisons are false, and lround has no
    // defined result for it.
    if (std::isnan(volume)) {
        Log::Warning("Audio: volume is not a number; using 0");
        return 0;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

// Rounds to the nearest mixer step: 0.3 gives 38.4 and so 38, while 1 gives the full 128.
int ToMix(float volume01) {
    return static_cast<int>(std::lround(volume01 * MIX_MAX_VOLUME));
}

// On failure the audio subsystem is released again, so the caller holds a reference only after
// true.
bool OpenMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

AudioDevice::AudioDevice(Token) {}

std::unique_ptr<AudioDevice> AudioDevice::Open() {
    auto device = std::make_unique<AudioDevice>(Token{});
    std::string problem;
    bool dummy = false;
    if (OpenMixer()) {
        const char* driver = SDL_GetCurrentAudioDriver();
        dummy = driver && std::string_view(driver) == "dummy";
        device->m_MixerOpen = true;
    } else {
        // Saved before the retry, whose own SDL calls may replace the error text; a non-empty text
        // also marks the fallback below.
        problem = SDL_GetError();
        // The dummy driver still decodes clips into the mixer's format and takes play calls,
        // so a machine without sound runs the same code.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        device->m_MixerOpen = OpenMixer();
        // Dropping the override lets a later open look for a real driver again.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    device->m_AudioInit = device->m_MixerOpen;
    device->m_HasDevice = device->m_MixerOpen && problem.empty() && !dummy;
    if (device->m_MixerOpen) {
        Mix_AllocateChannels(kChannels);
        Mix_MasterVolume(MIX_MAX_VOLUME);  // the mixer keeps it across opens
        Uint16 format = MIX_DEFAULT_FORMAT;
        // The mixer may have settled on other values than those requested, and clip lengths are
        // worked out from the actual ones.
        Mix_QuerySpec(&device->m_MixFrequency, &format, &device->m_MixChannels);
        device->m_MixBytesPerSample = std::max(1, SDL_AUDIO_BITSIZE(format) / 8);
    }
    if (dummy)
        Log::Info("Audio: dummy driver; sounds are silent");
    else if (!device->m_HasDevice)
        Log::Warning("Audio: no sound device (" + problem + "); sounds are silent");
    return device;
}

AudioDevice::~AudioDevice() {
    if (m_MixerOpen) Mix_HaltChannel(-1);
    m_Clips.clear();  // chunks go back while the mixer is still open
    if (m_MixerOpen) Mix_CloseAudio();
    if (m_AudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioDevice::LoadFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        Log::Warning("Audio: no sound folder " + folder.string());
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A separate code, so that one entry whose type cannot be read does not end the loop,
        // which stops on `error`.
        std::error_code typeError;
        if (extension == ".wav" && it->is_regular_file(typeError)) files.push_back(it->path());
    }
    if (error) Log::Warning("Audio: cannot list " + folder.string() + ": " + error.message());
    // Directory order is unspecified. Sorting settles which of two equal names wins: boom.WAV
    // comes before boom.wav, so the second is skipped.
    std::sort(files.begin(), files.end());

    int loaded = 0;
    for (const auto& file : files) {
        const std::string name = file.stem().string();
        // The clip already loaded stays, because callers may hold plain pointers to it.
        if (m_Clips.count(name)) {
            Log::Warning("Audio: a clip named '" + name + "' is loaded already; skipping " +
                         file.string());
            continue;
        }
        std::unique_ptr<AudioClip> clip = LoadClip(file);
        if (!clip) continue;
        m_Missing.erase(name);
        m_Clips.emplace(name, std::move(clip));
        ++loaded;
    }
    return loaded;
}

std::unique_ptr<AudioClip> AudioDevice::LoadClip(const std::filesystem::path& file) const {
    const std::string name = file.stem().string();
    if (m_MixerOpen) {
        std::unique_ptr<Mix_Chunk, MixChunkDeleter> chunk(Mix_LoadWAV(file.string().c_str()));
        if (!chunk) {
            Log::Warning("Audio: cannot load " + file.string() + ": " + Mix_GetError());
            return nullptr;
        }
        // The chunk is already in the mixer's format. At 44100 Hz, 2 channels and 2 bytes a
        // sample, one second takes 176400 bytes, so 88200 bytes last 0.5 s.
        const double bytesPerSecond =
            static_cast<double>(m_MixFrequency) * m_MixChannels * m_MixBytesPerSample;
        const auto seconds = static_cast<float>(chunk->alen / bytesPerSecond);
        return std::make_unique<AudioClip>(name, seconds, std::move(chunk));
    }
    // No mixer at all: read the file only for its length, to keep time on silent channels.
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length)) {
        Log::Warning("Audio: cannot load " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_FreeWAV(buffer);
    const double bytesPerSecond = static_cast<double>(wav.freq) * wav.channels *
                                  std::max(1, SDL_AUDIO_BITSIZE(wav.format) / 8);
    const auto seconds = static_cast<float>(bytesPerSecond > 0 ? length / bytesPerSecond : 0);
    return std::make_unique<AudioClip>(name, seconds, nullptr);
}

const AudioClip* AudioDevice::Clip(std::string_view name) const {
    const auto it = m_Clips.find(name);
    if (it != m_Clips.end()) return it->second.get();
    // emplace reports true only for a name not yet in the set, which limits the warning to the
    // first failed lookup.
    if (m_Missing.emplace(name).second)
        Log::Warning("Audio: no clip named '" + std::string(name) + "'");
    return nullptr;
}

int AudioDevice::ReserveChannel() {
    if (m_Reserved >= kChannels) {
        Log::Warning("Audio: all " + std::to_string(kChannels) + " channels are reserved already");
        return -1;
    }
    ++m_Reserved;
    // The mixer expects the total, not an increment. Reserved channels are 0 to m_Reserved - 1, so
    // the first call returns 0; none is ever given back.
    if (m_MixerOpen) Mix_ReserveChannels(m_Reserved);
    return m_Reserved - 1;
}

int AudioDevice::Play(const AudioClip& clip, int channel, int loops, float volume) {
    if (channel != -1 && !Valid(channel, "Play")) return -1;
    if (loops < -1) {
        Log::Warning("Audio: " + std::to_string(loops) + " loops for '" + clip.Name() +
                     "'; playing it once");
        loops = 0;
    }
    volume = Clamp01(volume);
    if (channel == -1) channel = FreeChannel();
    if (channel == -1) {
        Log::Warning("Audio: every channel is busy; '" + clip.Name() + "' not played");
        return -1;
    }
    if (m_MixerOpen && clip.Chunk()) {
        // Set before starting, or the sound would begin at the level left by the channel's
        // previous one.
        Mix_Volume(channel, ToMix(volume));
        // A refusal by the mixer counts as failure only with a real device; otherwise the channel
        // is still recorded, so that its timing goes on.
        if (Mix_PlayChannel(channel, clip.Chunk(), loops) < 0 && m_HasDevice) {
            Log::Warning("Audio: cannot play '" + clip.Name() + "': " + Mix_GetError());
            return -1;
        }
    }
    Channel& state = m_Channels[static_cast<std::size_t>(channel)];
    state.clip = &clip;
    // A 2 s clip with 2 extra loops runs 6 s. Looping forever gives 0 here, which does no harm
    // because Update skips such channels.
    state.remaining = static_cast<double>(clip.Duration()) * (loops + 1);
    state.forever = loops == -1;
    state.active = true;
    state.paused = false;
    state.volume = volume;
    state.started = ++m_Plays;
    return channel;
}

void AudioDevice::Stop(int channel) {
    ForEach(channel, "Stop", [this](int c) {
        if (m_MixerOpen) Mix_HaltChannel(c);
        Channel& state = m_Channels[static_cast<std::size_t>(c)];
        state.active = false;
        state.paused = false;
    });
}

void AudioDevice::Pause(int channel) {
    ForEach(channel, "Pause", [this](int c) {
        if (m_MixerOpen) Mix_Pause(c);
        Channel& state = m_Channels[static_cast<std::size_t>(c)];
        // An idle channel stays unpaused, so pausing every channel marks only those in use.
        state.paused = state.active;
    });
}

void AudioDevice::Resume(int channel) {
    ForEach(channel, "Resume", [this](int c) {
        if (m_MixerOpen) Mix_Resume(c);
        m_Channels[static_cast<std::size_t>(c)].paused = false;
    });
}

void AudioDevice::SetVolume(int channel, float volume01) {
    const float volume = Clamp01(volume01);
    ForEach(channel, "SetVolume", [this, volume](int c) {
        if (m_MixerOpen) Mix_Volume(c, ToMix(volume));
        m_Channels[static_cast<std::size_t>(c)].volume = volume;
    });
}

bool AudioDevice::IsPlaying(int channel) const {
    if (channel == -1) {
        for (int c = 0; c < kChannels; ++c)
            if (IsPlaying(c)) return true;
        return false;
    }
    if (!Valid(channel, "IsPlaying")) return false;
    // Mix_Playing also counts paused channels, so both calls are needed.
    if (m_HasDevice) return Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0;
    const Channel& state = m_Channels[static_cast<std::size_t>(channel)];
    return state.active && !state.paused;
}

bool AudioDevice::IsPaused(int channel) const {
    if (!Valid(channel, "IsPaused")) return false;
    if (m_HasDevice) return Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0;
    const Channel& state = m_Channels[static_cast<std::size_t>(channel)];
    return state.active && state.paused;
}

void AudioDevice::Update(float seconds) {
    // Written this way round to reject NaN as well as zero and negative time.
    if (!(seconds > 0)) return;
    for (Channel& state : m_Channels) {
        if (!state.active || state.paused || state.forever) continue;
        state.remaining -= seconds;
        // The tolerance absorbs rounding left over from many small subtractions, which could keep
        // a finished sound active for another frame.
        if (state.remaining <= 1e-9) state.active = false;
    }
}

void AudioDevice::SetMasterVolume(float volume01) {
    m_Master = Clamp01(volume01);
    if (m_MixerOpen) Mix_MasterVolume(ToMix(m_Master));
}

bool AudioDevice::Valid(int channel, std::string_view what) const {
    if (channel >= 0 && channel < kChannels) return true;
    Log::Warning("Audio: " + std::string(what) + " on channel " + std::to_string(channel) +
                 ", which does not exist (0.." + std::to_string(kChannels - 1) + ")");
    return false;
}

// A paused channel counts as busy, so a held sound is not replaced while another unreserved
// channel is free.
bool AudioDevice::Busy(int channel) const {
    if (m_HasDevice) return Mix_Playing(channel) != 0;
    return m_Channels[static_cast<std::size_t>(channel)].active;
}

int AudioDevice::FreeChannel() const {
    for (int c = m_Reserved; c < kChannels; ++c)
        if (!Busy(c)) return c;
    if (m_HasDevice) return -1;
    // Silent, and Update may not be called: reuse the channel started longest ago, as its
    // sound would have been the first to end.
    int oldest = -1;
    // With `started` values 7, 3 and 9 the second channel is taken. The result stays -1 when every
    // channel is reserved.
    for (int c = m_Reserved; c < kChannels; ++c) {
        const auto& state = m_Channels[static_cast<std::size_t>(c)];
        if (oldest == -1 || state.started < m_Channels[static_cast<std::size_t>(oldest)].started)
            oldest = c;
    }
    return oldest;
}

void AudioDevice::ForEach(int channel, std::string_view what,
                          const std::function<void(int)>& action) {
    if (channel == -1) {
        for (int c = 0; c < kChannels; ++c) action(c);
    } else if (Valid(channel, what)) {
        action(channel);
    }
}

}  // namespace platform
