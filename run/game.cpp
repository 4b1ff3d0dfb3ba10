#include "run/game.h"

#include "app/current_world.h"
#include "hazards/waves_manager.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"

platform::Ref<Game> Game::m_Instance;

Game* Game::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

float Game::GetWaveSpeed() const {
    const WavesManager* waves = m_WavesManager ? m_WavesManager : WavesManager::Instance();
    return waves ? waves->GetSpeed() : 10;
}
float Game::GetSpeed() const {
    return m_Speed * GetWaveSpeed();
}
float Game::GetSpawnTime() const {
    const float w = GetWaveSpeed();
    return w + w / 4.5f;
}

// First version; the run follows.
platform::Task Game::StartGame(float delayTime) {
    (void)delayTime;
    co_return;
}
void Game::ReadyStart() {}
void Game::Pause() {
    platform::Log::Info("Game paused");
}
void Game::Resume() {}
void Game::EndGame() {}
void Game::Continue() {}
void Game::GameOver() {}
void Game::DelayReviveWithAds() {}
void Game::Revive() {
    canRevive = true;
}
void Game::RestartGame() {}
void Game::ClearGameInfo() {}
void Game::OnFirstFrame() {
    m_Instance = this;
}
void Game::OnDisable() {
    CancelInvoke();
}
platform::Task Game::EndGameTask() {
    co_return;
}
