#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"

namespace platform {
class AudioClip;
}

/// Plays every sound effect on one source, and the menu and in-game music with their fades.
class SoundManager : public platform::Component {
public:
    using Clip = const platform::AudioClip*;

    /// The live sound manager, or null.
    static SoundManager* Instance();

    std::vector<Clip> getFish;
    Clip buttonClick = nullptr;
    Clip buttonBack = nullptr;
    Clip tapToContinue = nullptr;
    Clip surfSelect = nullptr;
    Clip genderSelect = nullptr;
    Clip buttonBuy = nullptr;
    Clip penguineExplosion = nullptr;
    Clip penguineRevival = nullptr;
    Clip openChest = nullptr;
    Clip goldSound = nullptr;
    Clip dead = nullptr;
    Clip giftFlying = nullptr;
    Clip giftStop = nullptr;
    Clip laserPrepare = nullptr;
    Clip laserShoot = nullptr;
    /// The effects source; every clip above plays on it as a one-shot.
    platform::AudioSource* source = nullptr;
    /// The menu track.
    platform::AudioSource* bgMusic = nullptr;
    /// The in-game track.
    platform::AudioSource* musicIngame = nullptr;

    /// Plays `clip` once on the effects source.
    void PlayAudio(Clip clip);
    void SoundClickButton() { PlayAudio(buttonClick); }
    void SoundButtonBack() { PlayAudio(buttonBack); }
    void SoundTapToContinue() { PlayAudio(tapToContinue); }
    void SoundSurfSelect() { PlayAudio(surfSelect); }
    void SoundGenderSelect() { PlayAudio(genderSelect); }
    void SoundButtonBuy() { PlayAudio(buttonBuy); }
    void SoundPenguineExplosion() { PlayAudio(penguineExplosion); }
    void SoundPenguineRevival() { PlayAudio(penguineRevival); }
    void SoundGold() { PlayAudio(goldSound); }
    /// There is no diamond clip: diamonds sound like gold.
    void SoundDiamond() { PlayAudio(goldSound); }
    void SoundDead() { PlayAudio(dead); }
    void SoundOpenChest() { PlayAudio(openChest); }
    void SoundGiftFly() { PlayAudio(giftFlying); }
    void SoundGiftStop() { PlayAudio(giftStop); }
    /// Plays one of the fish clips, picked at random.
    void GetFish();
    /// Applies the profile's sound setting to the master volume.
    void UpdateSound();
    /// Starts the menu track from its beginning, fading in over 1 s.
    void SoundBGMusic();
    /// Starts the switch from the menu track to the in-game track.
    void SoundInGame();
    /// The switch: menu track out over 1 s, 1 s later the in-game track in over 1 s.
    platform::Task ChangeBGMUsicToInGame();
    /// Fades the in-game track out over 1 s and stops it.
    void StopBGMusicInGame();

protected:
    void OnFirstFrame() override;

private:
    void Fade(platform::AudioSource& track, float to, bool stopAtEnd);
};
