/*
 * Drives a run from its start to the game over. A start task sets the speed factor and then brings
 * in waves, obstacles, food and the distance counter in turn. A pause or a hit brings the factor
 * to 0 and stops the counter; resuming or reviving undoes both. Pause, Resume, EndGame, Continue
 * and GameOver test isGamePaused, isEndGame and isDead first, directly or through CanPause and
 * CanBeHit, so calls that arrive in the wrong state change nothing.
 */
#include "run/game.h"

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "hazards/foods_manager.h"
#include "hazards/laser_system.h"
#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "monetisation/velo_admob.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "results/dialog_continue_play.h"
#include "run/game_play.h"
#include "run/player.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

namespace {

void StartDistanceCounter() {
    if (GamePlay* hud = GamePlay::Instance()) hud->UpdateDistance();
}

void StopDistanceCounter() {
    if (GamePlay* hud = GamePlay::Instance()) hud->StopCalculateDistance();
}

platform::AudioSource* InGameMusic() {
    SoundManager* sound = SoundManager::Instance();
    return sound ? sound->musicIngame : nullptr;
}

}  // namespace

Game* Game::Instance() {
    return platform::Instance<Game>(CurrentWorld());
}

float Game::GetWaveSpeed() const {
    // The cached spawner wins; until OnFirstFrame has stored one, the live instance is looked up
    // on each call.
    const WavesManager* waves = m_WavesManager ? m_WavesManager : WavesManager::Instance();
    // Before the spawner exists the wave speed is the spawner's own default.
    return waves ? waves->GetSpeed() : WavesManager::kDefaultSpeed;
}

float Game::GetSpeed() const {
    return m_Speed * GetWaveSpeed();
}

float Game::GetSpawnTime() const {
    const float w = GetWaveSpeed();
    // A wave speed value of 9 gives 9 + 2 = 11 seconds, so a larger value means a longer gap.
    return w + w / 4.5f;
}

void Game::OnFirstFrame() {
    canRevive = true;
    GetWorld().SetInstance(this);
    viewVideoX2Gold = false;
    viewVideoRevival = false;
    isDead = false;
    m_DialogueManager = DialogueManager::Instance();
    m_WavesManager = WavesManager::Instance();
    m_ObstaclesManager = ObstaclesManager::Instance();
    if (!m_Player) m_Player = Player::Instance();
    if (Velo_Admob* ads = Velo_Admob::Instance()) ads->RequestBanner();
    StartTask(StartGame(2));
}

void Game::OnDisable() {
    // A pending revival must never reach the next run.
    CancelInvoke();
}

platform::Task Game::StartGame(float delayTime) {
    // Set before the first wait, so the factor already has its normal value during the delay.
    m_Speed = m_SpeedStandard;
    co_await platform::WaitSeconds{delayTime};
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundInGame();
    // The test reads the member, not Instance(), so the task stays here until m_WavesManager
    // itself is filled in.
    co_await platform::WaitUntil{[this] { return m_WavesManager != nullptr; }};
    m_WavesManager->StartFirstWave();
    co_await platform::WaitUntil{[this] { return m_ObstaclesManager != nullptr; }};
    m_ObstaclesManager->Spawn();
    co_await platform::WaitSeconds{0.5};
    if (FoodsManager* foods = FoodsManager::Instance()) foods->Spawn();
    StartDistanceCounter();
}

void Game::ReadyStart() {
    StartTask(StartGame(2));
}

void Game::Pause() {
    // A pause during the hit or the offer would open under the offer or revive under it.
    if (!CanPause()) return;
    isGamePaused = true;
    m_Speed = 0;
    if (Player* player = Player::Instance()) {
        player->canMove = false;
        player->ResetTouch();  // a release during the pause is never seen
    }
    if (LaserSystem* lasers = LaserSystem::Instance()) lasers->CancelLaser();
    if (platform::AudioSource* music = InGameMusic()) music->Pause();
    // A factor of 0 alone would not stop the metres, because the counter treats 0 as 1; its task
    // has to be stopped.
    StopDistanceCounter();
}

void Game::Resume() {
    // Outside a pause this would set a stopped world moving again.
    if (isDead || !isGamePaused) return;
    if (Player* player = Player::Instance()) {
        player->ResetTouch();
        player->canMove = true;
    }
    isGamePaused = false;
    m_Speed = m_SpeedStandard;
    if (LaserSystem* lasers = LaserSystem::Instance()) lasers->ResumeLaser();
    if (platform::AudioSource* music = InGameMusic()) music->UnPause();
    // The new counter task adds one metre at once and goes on from the total, which stopping left
    // untouched.
    StartDistanceCounter();
}

void Game::EndGame() {
    if (m_Player && m_Player->untouchable) return;  // QA: the hit is ignored
    if (!CanBeHit()) return;                        // a paused or finished run is not lost again
    StartTask(EndGameTask());
}

platform::Task Game::EndGameTask() {
    // Set before the wait, so CanPause refuses from the moment of the hit although the world is
    // still moving.
    isEndGame = true;
    // The world keeps moving for half a second while the penguin bursts.
    co_await platform::WaitSeconds{0.5};
    StopDistanceCounter();
    m_Speed = 0;
    if (canRevive) {
        if (DialogueManager* dialogues = DialogueManager::Instance()) {
            dialogues->DisplayDialogue(DialogueString::continuePlay, 1);
        }
        // The offer is used up here, so the next hit leads to GameOver unless Revive has run in
        // between.
        canRevive = false;
    } else {
        GameOver();
    }
}

void Game::Continue() {
    // One revival per hit, and none under the game-over tally.
    if (!viewVideoRevival || isDead || !isEndGame) return;
    DialogueManager* dialogues = DialogueManager::Instance();
    // Returning before the flag is cleared keeps the request, so a later call can still revive.
    if (!dialogues) return;
    viewVideoRevival = false;
    // The callback holds a Ref instead of this, so it can tell when the controller no longer
    // exists.
    platform::Ref<Game> self(this);
    dialogues->DisplayDialogue(DialogueString::continuePlay, 0, [self] {
        Game* game = self.Get();
        // The run may have ended between the request and the callback, so isDead is tested again.
        if (!game || game->isDead) return;
        game->isEndGame = false;
        game->m_Speed = game->m_SpeedStandard;
        StartDistanceCounter();
        if (Velo_Admob* ads = Velo_Admob::Instance()) ads->rewarded = false;
        if (Player* player = Player::Instance()) player->PlayerRevival();
        // EndGameTask reads canRevive half a second after the hit. A hit 9 seconds from now
        // therefore still ends the run, while one at 9.6 seconds is judged at 10.1 and gets the
        // offer.
        game->DelayReviveWithAds();
    });
}

void Game::GameOver() {
    // Countdown, advertisement and second hit may all ask; the run is counted once.
    if (isDead) return;
    // Set before the calls below, so that a call back into GameOver from one of them returns at
    // once.
    isDead = true;
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        if (dialogues->CheckEnableDialogue(DialogueString::continuePlay)) {
            if (DialogContinuePlay* offer = DialogContinuePlay::Instance()) offer->Withdraw();
            dialogues->DisplayDialogue(DialogueString::continuePlay, 0);
        }
        dialogues->DisplayDialogue(DialogueString::gameOverDlg, 1);
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->StopBGMusicInGame();
    if (UserProfile* profile = UserProfile::Instance()) profile->UpdateGamePlayed();
}

void Game::DelayReviveWithAds() {
    Invoke("Revive", 10, [this] { Revive(); });
}

void Game::Revive() {
    canRevive = true;
}

void Game::RestartGame() {
    if (GamePlay* hud = GamePlay::Instance()) hud->Init();
    GetWorld().LoadScene(kRunScene);
}

void Game::ClearGameInfo() {
    // With no live controller there is nothing to clear, so this can also be called outside a run.
    if (Game* game = Instance()) {
        game->viewVideoX2Gold = false;
        game->viewVideoRevival = false;
    }
}
