#include "run/game_play.h"

#include <string>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "run/game.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/uis_manager.h"

GamePlay* GamePlay::Instance() {
    return platform::Instance<GamePlay>(CurrentWorld());
}

GamePlay::GamePlay() {
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

void GamePlay::OnFirstFrame() {
    if (btnPause) btnPause->AddListener([this] { ShowDialogPause(); });
}

void GamePlay::Init() {
    if (m_TxtFishItems) m_TxtFishItems->SetText("0");
    if (m_TxtCoins) m_TxtCoins->SetText("0");
    if (m_TxtDistance) m_TxtDistance->SetText("0 m");
    food = 0;
    gold = 0;
    distance = 0;
}

platform::Task GamePlay::CalculateDistance() {
    // A metre at once, then 12 a second at the speed factor, by game time: the same play scores
    // the same at every frame rate.
    double covered = 0;  // seconds of travel at speed factor 1 since the start
    int counted = 0;
    while (true) {
        distance += 1;
        if (m_TxtDistance) m_TxtDistance->SetText(std::to_string(distance) + " m");
        ++counted;
        while (covered * kMetresPerSecond + 1e-6 < counted) {
            co_await platform::NextFrame{};
            const Game* game = Game::Instance();
            const float factor = game && game->m_Speed > 0 ? game->m_Speed : 1;
            covered += GetWorld().Time().DeltaTime() * factor;
        }
    }
}

void GamePlay::UpdateDistance() {
    // One counter at a time: a second start would count every metre twice.
    StopCalculateDistance();
    calculateDistance = StartTask(CalculateDistance());
}

void GamePlay::StopCalculateDistance() {
    if (!calculateDistance) return;
    StopTask(calculateDistance);
    calculateDistance = {};
}

void GamePlay::UpdateFood(int64_t newF) {
    if (newF == food) return;
    food = newF;
    if (m_TxtFishItems) m_TxtFishItems->SetText(std::to_string(food));
}

void GamePlay::UpdateGold(int32_t newG) {
    if (newG == gold) return;
    gold = newG;
    if (m_TxtCoins) m_TxtCoins->SetText(std::to_string(gold));
}

void GamePlay::UpdateTopGamePlay(int64_t newFood, int32_t newGold) {
    UpdateFood(newFood);
    UpdateGold(newGold);
}

void GamePlay::ShowDialogPause() {
    Game* game = Game::Instance();
    // During the hit's half second the button is still on screen; the pause waits for play.
    if (!game || !game->CanPause()) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
    game->Pause();
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::pauseGame, 1);
    }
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
