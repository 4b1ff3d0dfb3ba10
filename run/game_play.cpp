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

// First version; the counters follow.
void GamePlay::Init() {
    food = 0, gold = 0, distance = 0;
}
platform::Task GamePlay::CalculateDistance() {
    co_return;
}
void GamePlay::UpdateDistance() {}
void GamePlay::StopCalculateDistance() {}
void GamePlay::UpdateFood(int64_t newF) {
    food = newF;
}
void GamePlay::UpdateGold(int32_t newG) {
    gold = newG;
}
void GamePlay::UpdateTopGamePlay(int64_t newFood, int32_t newGold) {
    UpdateFood(newFood);
    UpdateGold(newGold);
}
void GamePlay::ShowDialogPause() {}
void GamePlay::OnFirstFrame() {}

void GamePlay::StopAnimation() {
    if (UIsManager* screens = UIsManager::Instance()) {
        if (platform::GameObject* environment = screens->m_Environment.Get()) {
            environment->SetActive(true);
        }
        screens->Loading(3);
    }
    Object().SetActive(false);
}
