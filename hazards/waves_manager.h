#pragma once

#include <string>
#include <vector>

#include "hazards/obstacle_data.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/time/task.h"

class GamePlay;
class Obstacle;
class ObstaclesManager;
class OffsetMovement;
class Player;

/// Releases the run's obstacles wave after wave, from the pool or from their templates.
class WavesManager : public platform::Component {
public:
    /// The wave speed value before the first wave, unless designers set another.
    static constexpr float kDefaultSpeed = 10;

    /// The live spawner, or null.
    static WavesManager* Instance();

    /// Entry k-1 describes wave k; the last entry is never played, and the last wave played
    /// starts over for as long as the run lasts.
    std::vector<ObstacleData> m_Datalist;
    /// The current wave's data; null before the first wave.
    const ObstacleData* m_CurrentData = nullptr;
    /// The current wave number.
    Wave m_Wave = Wave::Waiting;
    /// Obstacles released so far in the current wave.
    float m_TotalObstaclesThisWave = 0;
    /// Wave speed value before the first wave.
    float m_DefaultSpeed = kDefaultSpeed;
    /// The run's HUD, looked up on the first frame.
    platform::Ref<GamePlay> m_GamePlay;
    /// The scrolling background; it picks a new direction at each new wave.
    platform::Ref<OffsetMovement> offsetMovement;

    /// Moves to wave 1.
    void StartFirstWave();
    /// Starts the spawn task with the run's penguin.
    void GameStarting();
    /// The current wave's speed value, or m_DefaultSpeed before the first wave.
    float GetSpeed() const;
    /// Start of a super black hole: half a unit inside one of the penguin's side bounds, y 25.
    platform::Vector3 SetPosBlackHoleSuper(Player* target = nullptr);
    /// Adds 5 to the run's gold.
    void GoldBonusWave();
    /// The spawn task: waves one after the other, then the last one played again and again.
    platform::Task Spawn(Player* player);

protected:
    void OnFirstFrame() override;

private:
    platform::Vector3 BlackHoleSuperStart(const Player* target);
    Obstacle* TakeObstacle(const std::string& name, ObstaclesManager* pool);
    float RunSpeed() const;
    float SpawnTime() const;
};
