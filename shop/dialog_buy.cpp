#include "shop/dialog_buy.h"

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "ui/dialogue_manager.h"
#include "ui/uis_manager.h"

namespace {

// Through the screen manager as every dialogue does; the button itself when there is none, so
// that a second tap on Yes never buys twice.
void SetUsable(platform::Button* button, bool status) {
    if (UIsManager* screens = UIsManager::Instance()) {
        screens->ChangeStatusButton(button, status);
    } else if (button) {
        button->SetInteractable(status);
    }
}

}  // namespace

void DialogBuy::OnCreate() {
    if (btnYes) btnYes->AddListener([this] { PressYes(); });
    if (btnNo) btnNo->AddListener([this] { PressNo(); });
}

void DialogBuy::OnDisable() {
    SetUsable(btnYes, true);
    SetUsable(btnNo, true);
}

void DialogBuy::PressYes() {
    SetUsable(btnYes, false);
    ProcessBuyItem::BuySelected(buyItem);
    Close();
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

void DialogBuy::PressNo() {
    SetUsable(btnNo, false);
    Close();
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

void DialogBuy::Close() {
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
}
