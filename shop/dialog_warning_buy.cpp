#include "shop/dialog_warning_buy.h"

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "ui/dialogue_manager.h"

void DialogWarningBuy::OnCreate() {
    if (btnWarningBuy) btnWarningBuy->AddListener([this] { PressOk(); });
}

void DialogWarningBuy::PressOk() {
    // OK stays usable: a second tap only closes what is closing already.
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}
