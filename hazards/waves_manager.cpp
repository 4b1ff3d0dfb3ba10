#include "hazards/waves_manager.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

// First version; the spawner follows.
platform::Ref<WavesManager> WavesManager::m_Instance;
WavesManager* WavesManager::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
void WavesManager::StartFirstWave() {}
void WavesManager::GameStarting() {}
float WavesManager::GetSpeed() const {
    return m_CurrentData ? m_CurrentData->m_Speed : m_DefaultSpeed;
}
platform::Vector3 WavesManager::SetPosBlackHoleSuper(Player* target) {
    (void)target;
    return {};
}
void WavesManager::GoldBonusWave() {}
platform::Task WavesManager::Spawn(Player* player) {
    (void)player;
    co_return;
}
void WavesManager::OnFirstFrame() {
    m_Instance = this;
}
