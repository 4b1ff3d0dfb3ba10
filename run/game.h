#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

class DialogueManager;
class ObstaclesManager;
class Player;
class WavesManager;

/// The run controller: starts the run's parts in order, holds the speed factor, pauses and
/// resumes, ends the run after a hit (with a continue offer or the game over), revives and
/// restarts.
class Game : public platform::Component {
public:
    /// The live run controller, or null outside a run.
    static Game* Instance();

    /// Set by GameOver: pausing is refused and spawning stops.
    bool isDead = false;
    /// The run's penguin.
    platform::Ref<Player> m_Player;
    /// The speed factor of normal play.
    float m_SpeedStandard = 1;
    /// The current speed factor: standard in play, 0 while paused and after a hit.
    float m_Speed = 1;
    /// Set by the continue dialogue when the player asks for the revival advertisement.
    bool viewVideoRevival = false;
    /// Cleared on the first frame and by ClearGameInfo.
    bool viewVideoX2Gold = false;
    DialogueManager* m_DialogueManager = nullptr;
    WavesManager* m_WavesManager = nullptr;
    ObstaclesManager* m_ObstaclesManager = nullptr;
    /// Set by EndGame, cleared by a revival.
    bool isEndGame = false;
    /// Set by Pause, cleared by Resume.
    bool isGamePaused = false;
    /// Whether the next hit opens the continue offer.
    bool canRevive = false;

    /// The start task: standard speed, the fly-in wait, music, waves, obstacles, then fish
    /// and the distance counter.
    platform::Task StartGame(float delayTime);
    /// Starts StartGame(2).
    void ReadyStart();
    /// Holds the run; only a run in play pauses (see CanPause).
    void Pause();
    /// Lets a paused run go on; does nothing unless paused.
    void Resume();
    /// True while the run is in play: not paused, the penguin not hit, the run not over.
    bool CanPause() const { return !isDead && !isEndGame && !isGamePaused; }
    /// True while a hazard's touch counts as a hit: not while paused, nor once the run is over.
    bool CanBeHit() const { return !isDead && !isGamePaused; }
    /// Reports a hit of the penguin; the offer or the game over follows 0.5 s later.
    void EndGame();
    /// Revives after a rewarded advertisement, when the continue dialogue asked for it; once per
    /// hit, and never once the run is over.
    void Continue();
    /// Ends the run for good and opens the game-over dialogue; once per run.
    void GameOver();
    /// The continue offer comes back 10 s from now.
    void DelayReviveWithAds();
    /// Makes the continue offer available again.
    void Revive();
    /// Clears the run display and loads the run scene again.
    void RestartGame();
    /// Clears the advertisement flags of the live controller.
    static void ClearGameInfo();
    /// True from a hit until a revival.
    bool IsOver() const { return isEndGame; }
    /// True while paused.
    bool IsGamePaused() const { return isGamePaused; }
    /// Run speed: speed factor times the wave's speed value; 0 means the world stands still.
    float GetSpeed() const;
    /// The current wave's speed value.
    float GetWaveSpeed() const;
    /// Seconds between spawns: w + w / 4.5 for the wave speed value w.
    float GetSpawnTime() const;

protected:
    void OnFirstFrame() override;
    void OnDisable() override;

private:
    platform::Task EndGameTask();
};
