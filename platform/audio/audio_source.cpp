/*
 * Plays one clip at a time on a channel reserved at the first Play, and one-shots on the shared
 * channels. The source's own flags and the world clock decide whether it is playing, so the answer
 * is the same with no device at all.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

AudioDevice* AudioSource::Device() const {
    return GetWorld().Services().audio;
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    AudioDevice* device = Device();
    if (device && m_Channel >= 0 && m_Playing) device->SetVolume(m_Channel, m_Volume);
}

void AudioSource::Play() {
    Stop();
    if (!clip) {
        Log::Warning("AudioSource on " + Object().Path() + " has no clip to play");
        return;
    }
    m_Playing = true;
    m_Paused = false;
    m_StartedAt = GetWorld().Time().Time();
    AudioDevice* device = Device();
    if (!device) return;
    // Kept for later plays. If none is left, the source keeps time in silence and asks again at
    // the next Play.
    if (m_Channel < 0) m_Channel = device->ReserveChannel();
    if (m_Channel >= 0) device->Play(*clip, m_Channel, loop ? -1 : 0, m_Volume);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot) {
    if (!oneShot) {
        Log::Warning("PlayOneShot on " + Object().Path() + " without a clip");
        return;
    }
    ++m_OneShots;
    if (AudioDevice* device = Device()) device->Play(*oneShot, -1, 0, m_Volume);
}

void AudioSource::Stop() {
    m_Playing = false;
    m_Paused = false;
    AudioDevice* device = Device();
    if (device && m_Channel >= 0) device->Stop(m_Channel);
}

void AudioSource::Pause() {
    if (!m_Playing || m_Paused) return;
    m_Paused = true;
    m_PausedAt = GetWorld().Time().Time();
    AudioDevice* device = Device();
    if (device && m_Channel >= 0) device->Pause(m_Channel);
}

void AudioSource::UnPause() {
    if (!m_Paused) return;
    m_Paused = false;
    // Moves the start by the time spent paused: started at 10, paused at 12 and resumed at 15
    // gives 13, so 2 s count as played.
    m_StartedAt += GetWorld().Time().Time() - m_PausedAt;
    AudioDevice* device = Device();
    if (device && m_Channel >= 0) device->Resume(m_Channel);
}

bool AudioSource::IsPlaying() const {
    if (!m_Playing || m_Paused) return false;
    if (loop || !clip) return true;
    // m_Playing is not cleared when a clip runs out; this comparison ends it.
    return GetWorld().Time().Time() < m_StartedAt + clip->Duration();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace platform
