#include "hazards/obstacles_manager.h"

#include "app/current_world.h"
#include "hazards/obstacle.h"
#include "hazards/pool_lists.h"
#include "hazards/waves_manager.h"
#include "platform/scene/instance.h"

using pool_lists::Holds;
using pool_lists::Remove;

ObstaclesManager* ObstaclesManager::Instance() {
    return platform::Instance<ObstaclesManager>(CurrentWorld());
}

void ObstaclesManager::OnFirstFrame() {
    GetWorld().SetInstance(this);
    m_Obstacles.clear();
    m_Queues.clear();
}

void ObstaclesManager::Spawn() {
    if (WavesManager* waves = WavesManager::Instance()) waves->GameStarting();
}

void ObstaclesManager::Add(Obstacle* obs) {
    if (!obs || Holds(m_Obstacles, obs)) return;
    m_Obstacles.push_back(obs);
    Remove(m_Queues, obs);
}

void ObstaclesManager::Dead(Obstacle* obstacle) {
    if (!obstacle) return;
    // Queued once only, so that one obstacle is never handed out twice.
    if (!Holds(m_Queues, obstacle)) m_Queues.push_back(obstacle);
    Remove(m_Obstacles, obstacle);
    obstacle->Dead();
}

void ObstaclesManager::RefreshAll() {
    StopAllTasks();
    StartTask(ClearAll());
}

platform::Task ObstaclesManager::ClearAll() {
    co_await platform::EndOfFrame{};
    // Cleared ones are not queued: a run that ended reuses none of them.
    pool_lists::DeadAll(m_Obstacles);
}
