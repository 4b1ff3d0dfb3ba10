#include "run/game.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"

platform::Ref<Game> Game::m_Instance;

Game* Game::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

void Game::Pause() {
    platform::Log::Info("Game paused");
}
