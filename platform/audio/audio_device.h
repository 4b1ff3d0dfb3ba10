#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace platform {

/// The owner of SDL_mixer: loads the clips and plays them on numbered channels. Only one may be
/// open at a time. Without a sound device (none found, or SDL_AUDIODRIVER=dummy) it plays
/// nothing but keeps every channel's state, timed by Update, so the game behaves the same.
class AudioDevice {
    struct Token {};

public:
    /// Channels mixed at once; reserved ones come first.
    static constexpr int kChannels = 32;

    /// Opens SDL audio and the mixer (44100 Hz, stereo, 1024-sample buffer, kChannels channels).
    /// Never null: without a device it logs one line and runs silently.
    static std::unique_ptr<AudioDevice> Open();
    /// Use Open; the token keeps construction there.
    explicit AudioDevice(Token);
    /// Halts every channel, frees the clips and closes the mixer.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Loads every *.wav in `folder`, keyed by file name without extension, and returns how many
    /// loaded. A missing folder or a bad file logs one line each; the rest still load.
    int LoadFolder(const std::filesystem::path& folder);
    /// The clip named `name` (file name without .wav), owned by the device; null (logged once
    /// per name) when there is none.
    const AudioClip* Clip(std::string_view name) const;

    /// Reserves a channel of its own for a long-lived source such as a music track, so that
    /// Play(..., -1, ...) never takes it; -1 when all are reserved.
    int ReserveChannel();
    /// Plays `clip` on `channel` (-1 = a free unreserved one) `loops` extra times (-1 = forever)
    /// at `volume` 0..1, replacing what that channel played. Returns the channel or -1.
    int Play(const AudioClip& clip, int channel, int loops, float volume);
    /// Stops `channel` (-1 = every channel).
    void Stop(int channel);
    /// Holds `channel` where it is (-1 = every channel).
    void Pause(int channel);
    /// Goes on after Pause (-1 = every channel).
    void Resume(int channel);
    /// Volume 0..1 of `channel` (-1 = every channel), clamped; the master volume multiplies it.
    void SetVolume(int channel, float volume01);
    /// True while `channel` sounds: started, not finished, stopped or paused. -1 = any channel.
    bool IsPlaying(int channel) const;
    /// True while `channel` holds a paused clip.
    bool IsPaused(int channel) const;
    /// Advances the silent channels by `seconds` of game time, so that one-shots end when they
    /// would have; call once a frame. A real device keeps its own time and ignores this.
    void Update(float seconds);

    /// Master volume 0..1 for everything, clamped; remembered even without a device.
    void SetMasterVolume(float volume01);
    /// The master volume last set (1 at first).
    float MasterVolume() const { return m_Master; }
    /// True when sound reaches a real device; false on the dummy driver or without one.
    bool HasDevice() const { return m_HasDevice; }

private:
    struct Channel {
        const AudioClip* clip = nullptr;
        double remaining = 0;  // seconds left of all passes; ignored when looping forever
        bool forever = false;
        bool active = false;
        bool paused = false;
        float volume = 1;
        std::uint64_t started = 0;  // order of Play calls, for reusing the oldest
    };

    bool Valid(int channel, std::string_view what) const;
    bool Busy(int channel) const;
    int FreeChannel() const;
    void ForEach(int channel, std::string_view what, const std::function<void(int)>& action);
    std::unique_ptr<AudioClip> LoadClip(const std::filesystem::path& file) const;

    bool m_AudioInit = false;  // we hold a reference on SDL's audio subsystem
    bool m_MixerOpen = false;
    bool m_HasDevice = false;
    int m_MixFrequency = 44100;
    int m_MixChannels = 2;
    int m_MixBytesPerSample = 2;
    int m_Reserved = 0;
    float m_Master = 1;
    std::uint64_t m_Plays = 0;
    std::array<Channel, kChannels> m_Channels{};
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> m_Clips;
    mutable std::set<std::string, std::less<>> m_Missing;
};

}  // namespace platform
