#include "hazards/obstacles_manager.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

// First version; the pool follows.
platform::Ref<ObstaclesManager> ObstaclesManager::m_Instance;
ObstaclesManager* ObstaclesManager::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
void ObstaclesManager::Spawn() {}
void ObstaclesManager::Add(Obstacle* obs) {
    (void)obs;
}
void ObstaclesManager::Dead(Obstacle* obstacle) {
    (void)obstacle;
}
void ObstaclesManager::RefreshAll() {}
void ObstaclesManager::OnFirstFrame() {
    m_Instance = this;
}
platform::Task ObstaclesManager::ClearAll() {
    co_return;
}
