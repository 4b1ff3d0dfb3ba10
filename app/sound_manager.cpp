/*
 * Plays one-shot effects through a single source and fades two music tracks in and out with
 * tweens. The effect calls end in PlayAudio, and the music calls in Fade, which keeps one running
 * fade per track. The first manager to reach its first frame registers itself with the world and
 * survives scene changes; later ones remove themselves.
 */
#include "app/sound_manager.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/audio/audio_device.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"

namespace {
// Also the wait between the two halves of the music switch, so changing it keeps them in step.
constexpr double kFadeSeconds = 1.0;
}

SoundManager* SoundManager::Instance() {
    return platform::Instance<SoundManager>(CurrentWorld());
}

void SoundManager::OnFirstFrame() {
    // Only the stored reference counts, so nothing may ask for the instance before this runs.
    if (GetWorld().StoredInstance<SoundManager>()) {
        // A scene that brings its own manager must not replace the one already playing, so the
        // newcomer destroys its object.
        GetWorld().Destroy(Object());
        return;
    }
    GetWorld().SetInstance(this);
    GetWorld().KeepAcrossScenes(Object());
}

void SoundManager::PlayAudio(Clip clip) {
    if (!source) {
        platform::Log::Warning("SoundManager: no effects source");
        return;
    }
    source->PlayOneShot(clip);
}

void SoundManager::GetFish() {
    if (getFish.empty()) {
        platform::Log::Warning("SoundManager: no fish clips");
        return;
    }
    PlayAudio(getFish[GetWorld().GetRandom().Range(0, static_cast<int>(getFish.size()))]);
}

void SoundManager::UpdateSound() {
    UserProfile* profile = UserProfile::Instance();
    platform::AudioDevice* audio = GetWorld().Services().audio;
    // Without a profile or an audio device the master volume stays as it is.
    if (profile && audio) audio->SetMasterVolume(static_cast<float>(profile->datas.sound));
}

void SoundManager::Fade(platform::AudioSource& track, float to, bool stopAtEnd) {
    platform::TweenManager& tweens = GetWorld().Tweens();
    // A newer fade of the same track wins over an older one.
    tweens.Kill(track.Object());
    // The tween outlives this call, so its callbacks capture a pointer to the track; the track
    // must live as long as the fade.
    platform::AudioSource* t = &track;
    platform::TweenDef def;
    def.duration = kFadeSeconds;
    // Kill above looks tweens up by this same object, which is how the next Fade finds this one.
    def.target = &track.Object();
    platform::Tween& tween =
        tweens.To([t] { return t->Volume(); }, [t](float v) { t->SetVolume(v); }, to, def);
    if (stopAtEnd) tween.OnComplete([t] { t->Stop(); });
}

void SoundManager::SoundBGMusic() {
    if (!bgMusic) return;
    bgMusic->Play();
    // The fade starts from the volume it reads off the track, so the track must be at 0 before
    // Fade is called.
    bgMusic->SetVolume(0);
    Fade(*bgMusic, 1, false);
}

void SoundManager::SoundInGame() {
    StartTask(ChangeBGMUsicToInGame());
}

platform::Task SoundManager::ChangeBGMUsicToInGame() {
    if (bgMusic) Fade(*bgMusic, 0, true);
    // The menu track fades from 0 to 1 s and the in-game track from 1 to 2 s, so they do not
    // overlap. The wait also happens when there is no menu track.
    co_await platform::WaitSeconds{kFadeSeconds};
    if (musicIngame) {
        musicIngame->Play();
        musicIngame->SetVolume(0);
        Fade(*musicIngame, 1, false);
    }
}

void SoundManager::StopBGMusicInGame() {
    if (musicIngame) Fade(*musicIngame, 0, true);
}
