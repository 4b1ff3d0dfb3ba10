#include <gtest/gtest.h>

#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "hazards/waves_manager.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "results/dialog_continue_play.h"
#include "run/surf.h"
#include "tests/run/run_fixture.h"
#include "ui/dialogue_string.h"

namespace {

// A run with the hazards switched off, so that only the controller decides what happens.
class RunControllerTest : public RunFixture {
protected:
    // Distance counted over one second of play, starting at `from` seconds into the run.
    int MetresInOneSecond(double from, double dt) {
        RunTo(from, dt);
        const int before = hud->distance;
        RunTo(from + 1, dt);
        return hud->distance - before;
    }
    // Hits the penguin now and returns the game time of the hit.
    double Hit() {
        game->EndGame();
        return Now();
    }
    // What a watched revival advertisement leads to: the tap on Continue stopped the offer's
    // countdown and set the flag, and the advertisement's close calls Continue.
    void Revive() {
        if (DialogContinuePlay* offer = DialogContinuePlay::Instance()) offer->DisableTweener();
        game->viewVideoRevival = true;
        game->Continue();
    }
    platform::PolygonCollider2D* Hitbox() {
        return player->surf->Object().GetComponent<platform::PolygonCollider2D>();
    }
};

TEST(RunSpeedModel, RunSpeedAndSpawnDelayFollowTheWaveSpeed) {
    platform::World world;
    CurrentWorldScope current(world);
    auto& waves = world.CreateObject("WavesManager").AddComponent<WavesManager>();
    auto& game = world.CreateObject("Game").AddComponent<Game>();
    game.m_WavesManager = &waves;
    EXPECT_FLOAT_EQ(game.GetWaveSpeed(), 10);  // before the first wave
    const ObstacleData wave{{}, 5, 20};
    waves.m_CurrentData = &wave;
    EXPECT_FLOAT_EQ(game.GetSpeed(), 5);
    EXPECT_NEAR(game.GetSpawnTime(), 6.111, 0.001);
    game.m_Speed = 0;
    EXPECT_FLOAT_EQ(game.GetSpeed(), 0);
    EXPECT_FLOAT_EQ(game.GetWaveSpeed(), 5);
    EXPECT_NEAR(game.GetSpawnTime(), 6.111, 0.001);  // the delay does not stop with the world
}

TEST_F(RunControllerTest, StartTaskBringsInMusicThenCountsDistanceFromHalfASecondLater) {
    StartCalmRun();
    EXPECT_TRUE(game->canRevive);
    platform::AudioSource& menuMusic = *SoundManager::Instance()->bgMusic;
    RunTo(2.0 - 1.0 / 60);
    EXPECT_FLOAT_EQ(menuMusic.Volume(), 1);
    RunTo(2.0 + 2.0 / 60);
    EXPECT_LT(menuMusic.Volume(), 1);  // the switch to the in-game track has begun
    RunTo(2.5 - 1.0 / 60);
    EXPECT_EQ(hud->distance, 0);
    RunTo(2.5 + 3.0 / 60);  // the two waits for the pools take a frame each
    EXPECT_EQ(hud->distance, 1);
    EXPECT_EQ(hud->m_TxtDistance->Text(), "1 m");
}

// The same play scores the same on a phone that drops frames as on a fast one.
class DistanceAtFrameRate : public RunControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(DistanceAtFrameRate, IsTwelveMetresASecondOfGameTime) {
    const double dt = 1.0 / GetParam();
    StartCalmRun(dt);
    EXPECT_EQ(MetresInOneSecond(4, dt), 12);
    RunTo(5, dt);
    const int before = hud->distance;
    RunTo(45, dt);
    EXPECT_EQ(hud->distance - before, 480);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, DistanceAtFrameRate, ::testing::Values(30, 60, 120, 144),
                         [](const auto& info) { return "Fps" + std::to_string(info.param); });

TEST_F(RunControllerTest, HitOpensTheOfferHalfASecondLaterAndFreezesTheWorld) {
    StartCalmRun();
    RunTo(4);
    const double t = Hit();
    EXPECT_TRUE(game->IsOver());
    const int atHit = hud->distance;
    RunUntil(t + 0.5 - 1.0 / 60);
    EXPECT_FLOAT_EQ(game->m_Speed, 1);
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_GE(hud->distance, atHit + 5);  // the counter ran through the wait
    RunUntil(t + 0.5 + 1.0 / 60);
    EXPECT_FLOAT_EQ(game->m_Speed, 0);
    EXPECT_FLOAT_EQ(game->GetSpeed(), 0);
    EXPECT_TRUE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_FALSE(game->canRevive);
    const int frozen = hud->distance;
    RunUntil(Now() + 2);
    EXPECT_EQ(hud->distance, frozen);
    EXPECT_FALSE(game->isDead);
}

TEST_F(RunControllerTest, RevivalProtectsForThreeSecondsAndTheOfferReturnsTenSecondsLater) {
    StartCalmRun();
    RunTo(4);
    RunUntil(Hit() + 0.6);
    game->Continue();  // the advertisement was not asked for: nothing happens
    RunUntil(Now() + 1);
    EXPECT_TRUE(DialogueOpen(DialogueString::continuePlay));

    Revive();
    RunUntil(Now() + 0.5 + 2.0 / 60);  // the dialogue has closed
    const double revived = Now();
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_FALSE(game->IsOver());
    EXPECT_FLOAT_EQ(game->m_Speed, 1);
    EXPECT_TRUE(player->canMove);
    EXPECT_TRUE(player->m_Shield->ActiveSelf());
    EXPECT_FALSE(Hitbox()->IsEnabled());
    const int metres = hud->distance;
    RunUntil(revived + 2.9);
    EXPECT_GT(hud->distance, metres);
    EXPECT_FALSE(Hitbox()->IsEnabled());
    RunUntil(revived + 3.05);
    EXPECT_TRUE(Hitbox()->IsEnabled());
    EXPECT_FALSE(player->m_Shield->ActiveSelf());

    // A hit within ten seconds of the revival ends the run at once.
    RunUntil(revived + 5);
    RunUntil(Hit() + 0.5 + 1.0 / 60);
    EXPECT_TRUE(game->isDead);
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_TRUE(DialogueOpen(DialogueString::gameOverDlg));
    EXPECT_EQ(UserProfile::Instance()->datas.gamePlayed, 1);
}

TEST_F(RunControllerTest, AHitTenSecondsAfterARevivalOffersAgain) {
    StartCalmRun();
    RunTo(4);
    RunUntil(Hit() + 0.6);
    Revive();
    RunUntil(Now() + 0.5 + 2.0 / 60);
    EXPECT_FALSE(game->canRevive);
    RunUntil(Now() + 10);
    EXPECT_TRUE(game->canRevive);
    RunUntil(Hit() + 0.5 + 1.0 / 60);
    EXPECT_TRUE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_FALSE(game->isDead);
}

TEST_F(RunControllerTest, ASecondHitDuringTheWaitEndsTheRun) {
    StartCalmRun();
    RunTo(4);
    Hit();
    RunUntil(Now() + 0.2);
    const double second = Hit();
    RunUntil(second + 0.5 + 1.0 / 60);
    EXPECT_TRUE(game->isDead);
    EXPECT_TRUE(DialogueOpen(DialogueString::gameOverDlg));
    RunUntil(Now() + 0.6);  // the offer has finished closing
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
}

TEST_F(RunControllerTest, PauseHoldsEverythingAndResumeGoesOn) {
    StartCalmRun();
    RunTo(4);
    game->Pause();
    EXPECT_TRUE(game->IsGamePaused());
    EXPECT_FLOAT_EQ(game->GetSpeed(), 0);
    EXPECT_FALSE(player->canMove);
    EXPECT_TRUE(SoundManager::Instance()->musicIngame->IsPaused());
    const int frozen = hud->distance;
    RunUntil(Now() + 3);
    EXPECT_EQ(hud->distance, frozen);
    game->Resume();
    EXPECT_FALSE(game->IsGamePaused());
    EXPECT_TRUE(player->canMove);
    EXPECT_FALSE(SoundManager::Instance()->musicIngame->IsPaused());
    RunUntil(Now() + 1);
    EXPECT_EQ(hud->distance, frozen + 13);  // a metre at once, then one counter, not two
}

TEST_F(RunControllerTest, NoPauseDuringTheHitOrTheOfferAndARevivalCountsOnce) {
    StartCalmRun();
    RunTo(4);
    Hit();
    game->Pause();
    EXPECT_FALSE(game->IsGamePaused());  // the hit's half second
    RunUntil(Now() + 0.6);
    game->Pause();
    EXPECT_FALSE(game->IsGamePaused());  // the offer
    game->Resume();
    EXPECT_FLOAT_EQ(game->m_Speed, 0);  // a resume outside a pause moves nothing
    Revive();
    RunUntil(Now() + 0.6);
    const int metres = hud->distance;
    RunUntil(Now() + 1);
    EXPECT_EQ(hud->distance, metres + 12);
}

TEST_F(RunControllerTest, PauseIsRefusedOnceTheRunIsOverAndRestartClearsTheDisplay) {
    StartCalmRun();
    RunTo(4);
    hud->UpdateTopGamePlay(3, 7);
    game->GameOver();
    game->Pause();
    EXPECT_FALSE(game->IsGamePaused());
    hud->ShowDialogPause();
    EXPECT_FALSE(DialogueOpen(DialogueString::pauseGame));

    const int loads = world.SceneLoadCount();
    game->RestartGame();
    EXPECT_EQ(hud->m_TxtFishItems->Text(), "0");
    EXPECT_EQ(hud->m_TxtCoins->Text(), "0");
    EXPECT_EQ(hud->m_TxtDistance->Text(), "0 m");
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(world.SceneLoadCount(), loads + 1);
    world.RunFrame(1.0 / 60);
    Game* fresh = Game::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isDead);
    EXPECT_TRUE(fresh->canRevive);
}

TEST_F(RunControllerTest, ThePauseButtonPausesAndOpensThePauseDialogue) {
    StartCalmRun();
    RunTo(4);
    hud->btnPause->Click();
    EXPECT_TRUE(game->IsGamePaused());
    EXPECT_TRUE(DialogueOpen(DialogueString::pauseGame));
}

}  // namespace
