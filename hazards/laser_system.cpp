/*
 * Counts the seconds since the last attempt and wakes its laser once they exceed `interval`, then
 * draws the next interval, outside test mode from the run's wave speed. The count restarts even
 * when the laser is still active, so that turn is skipped rather than postponed.
 */
#include "hazards/laser_system.h"

#include "app/current_world.h"
#include "hazards/laser.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "run/game.h"

LaserSystem* LaserSystem::Instance() {
    return platform::Instance<LaserSystem>(CurrentWorld());
}

void LaserSystem::OnUpdate() {
    // Paused and hit time counts too, so a laser that is due comes at once on resuming.
    countTime += static_cast<float>(GetWorld().Time().DeltaTime());
    const Game* game = Game::Instance();
    if (!game || game->IsOver() || game->IsGamePaused()) return;
    if (countTime <= interval) return;
    platform::Random& random = GetWorld().GetRandom();
    if (isTestMode) {
        interval = random.Range(testTime, testTime + 1);
    } else {
        const float w = game->GetWaveSpeed();
        // With the default fields and a wave speed of 2 this draws between 0 and 30 seconds.
        interval = random.Range(w * realRandomInterval, realRandomInterval + w * setTime);
    }
    countTime = 0;
    EmitChildLaser();
}

void LaserSystem::EmitChildLaser() {
    if (!laser || laser->Object().ActiveInHierarchy()) return;
    laser->Object().SetActive(true);
    laser->EmitMe();
}

void LaserSystem::CancelLaser() {}

void LaserSystem::ResumeLaser() {
    if (laser) laser->ResumeLaser();
}
