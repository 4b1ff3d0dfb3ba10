#include "run/game_play.h"

#include "app/current_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "ui/uis_manager.h"

platform::Ref<GamePlay> GamePlay::m_Instance;

GamePlay* GamePlay::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

GamePlay::GamePlay() {
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

void GamePlay::StopAnimation() {
    if (UIsManager* screens = UIsManager::Instance()) {
        if (platform::GameObject* environment = screens->m_Environment.Get()) {
            environment->SetActive(true);
        }
        screens->Loading(3);
    }
    Object().SetActive(false);
}
