/*
 * Checks clip loading, the music fades and the effects source of the sound manager that the
 * start-up scene creates. The fixture loads the audio folder before the scene, runs one frame and
 * only then takes the instance. The tests then move the world clock with RunUntil and read volumes
 * and play states.
 */
#include "app/sound_manager.h"

#include "app/user_profile.h"
#include "tests/app/game_fixture.h"

namespace {

class SoundTest : public GameFixture {
protected:
    SoundTest() {
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(1.0 / 60);
        s = SoundManager::Instance();
    }
    SoundManager* s = nullptr;
};

}  // namespace

TEST_F(SoundTest, EveryClipIsLoaded) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFish.size(), 3u);
    for (auto clip : {s->buttonClick, s->buttonBack, s->tapToContinue, s->surfSelect,
                      s->genderSelect, s->buttonBuy, s->penguineExplosion, s->penguineRevival,
                      s->openChest, s->goldSound, s->dead, s->giftFlying, s->giftStop,
                      s->laserPrepare, s->laserShoot, s->bgMusic->clip, s->musicIngame->clip}) {
        EXPECT_NE(clip, nullptr);
    }
}

TEST_F(SoundTest, MenuTrackFadesInAndTheSwitchHandsOverToTheInGameTrack) {
    const double t0 = world.Time().Time();
    s->SoundBGMusic();
    EXPECT_TRUE(s->bgMusic->IsPlaying());
    EXPECT_EQ(s->bgMusic->Volume(), 0.0f);
    RunUntil(t0 + 1.1);
    EXPECT_EQ(s->bgMusic->Volume(), 1.0f);

    const double t1 = world.Time().Time();
    s->SoundInGame();
    // The fades run one after the other: halfway through the first second the menu track is partly
    // down and the in-game track has not begun. The later checks sit just past the end of each
    // fade.
    RunUntil(t1 + 0.5);
    EXPECT_GT(s->bgMusic->Volume(), 0.0f);
    EXPECT_LT(s->bgMusic->Volume(), 1.0f);
    EXPECT_FALSE(s->musicIngame->IsPlaying());
    RunUntil(t1 + 1.05);
    EXPECT_FALSE(s->bgMusic->IsPlaying());
    EXPECT_TRUE(s->musicIngame->IsPlaying());
    RunUntil(t1 + 2.1);
    EXPECT_EQ(s->musicIngame->Volume(), 1.0f);

    s->StopBGMusicInGame();
    RunUntil(t1 + 3.2);
    EXPECT_FALSE(s->musicIngame->IsPlaying());
    // A new run from silence switches again: the in-game track restarts.
    s->SoundInGame();
    RunUntil(t1 + 4.3);
    EXPECT_TRUE(s->musicIngame->IsPlaying());
}

TEST_F(SoundTest, SoundOffSilencesEverythingButTheMusicStillRuns) {
    UserProfile::Instance()->UpdateSound(false);
    s->UpdateSound();
    EXPECT_EQ(audio->MasterVolume(), 0.0f);
    s->SoundBGMusic();
    s->SoundInGame();
    RunUntil(world.Time().Time() + 2.1);
    // Muting acts on the master volume alone, so the track's own volume still climbs to 1 after
    // the two fades.
    EXPECT_TRUE(s->musicIngame->IsPlaying());
    EXPECT_EQ(s->musicIngame->Volume(), 1.0f);
}

TEST_F(SoundTest, EffectsOverlapOnTheEffectsSource) {
    s->GetFish();
    s->GetFish();
    s->SoundDiamond();
    // No frame runs between the three calls, and a repeated clip counts again.
    EXPECT_EQ(s->source->OneShotCount(), 3);
}
