#include "hazards/obstacles_manager.h"

#include <algorithm>

#include "app/current_world.h"
#include "hazards/obstacle.h"
#include "hazards/waves_manager.h"
#include "platform/scene/instance.h"

platform::Ref<ObstaclesManager> ObstaclesManager::m_Instance;

namespace {

bool Holds(const std::vector<platform::Ref<Obstacle>>& list, const Obstacle* obstacle) {
    return std::any_of(list.begin(), list.end(), [obstacle](const platform::Ref<Obstacle>& o) {
        return o.Get() == obstacle;
    });
}

void Remove(std::vector<platform::Ref<Obstacle>>& list, const Obstacle* obstacle) {
    std::erase_if(list,
                  [obstacle](const platform::Ref<Obstacle>& o) { return o.Get() == obstacle; });
}

}  // namespace

ObstaclesManager* ObstaclesManager::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

void ObstaclesManager::OnFirstFrame() {
    m_Instance = this;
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
    while (!m_Obstacles.empty()) {
        if (Obstacle* obstacle = m_Obstacles.front().Get()) obstacle->Dead();
        m_Obstacles.erase(m_Obstacles.begin());
    }
}
