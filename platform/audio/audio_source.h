#pragma once

#include "platform/scene/component.h"

namespace platform {

class AudioClip;
class AudioDevice;

/// A sound source on an object: its own clip (music, loops) played on a channel of its own, and
/// one-shots that overlap freely. Without an audio device it keeps its state and stays silent.
class AudioSource : public Component {
public:
    /// The clip that Play starts; not owned (the AudioDevice owns clips). May be null.
    const AudioClip* clip = nullptr;
    /// Whether Play repeats the clip forever.
    bool loop = false;

    /// Volume of this source, 0 to 1; the master volume multiplies it.
    float Volume() const { return m_Volume; }
    /// Sets the volume (clamped to 0..1); a playing clip follows at once.
    void SetVolume(float volume);
    /// Plays `clip` from its start.
    void Play();
    /// Plays `oneShot` once on top of whatever plays; null is ignored with a log line.
    void PlayOneShot(const AudioClip* oneShot);
    /// Stops the clip started by Play.
    void Stop();
    /// Holds the clip started by Play where it is.
    void Pause();
    /// Goes on after Pause.
    void UnPause();
    /// True while the clip started by Play runs (paused counts as not playing).
    bool IsPlaying() const;
    /// True while paused.
    bool IsPaused() const { return m_Paused; }
    /// Number of one-shots started so far (for tests and diagnostics).
    int OneShotCount() const { return m_OneShots; }

protected:
    void OnDisable() override;

private:
    AudioDevice* Device() const;

    float m_Volume = 1;
    int m_Channel = -1;
    bool m_Playing = false;
    bool m_Paused = false;
    double m_StartedAt = 0;
    double m_PausedAt = 0;
    int m_OneShots = 0;
};

}  // namespace platform
