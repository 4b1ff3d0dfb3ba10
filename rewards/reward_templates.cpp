#include "rewards/reward_templates.h"

#include "rewards/gift_box_templates.h"
#include "ui/dialogue_string.h"
#include "ui/menu_templates.h"

void RegisterRewardTemplates(platform::World& world) {
    // Still to come: the chest's rewards, its early-opening warning and the lucky chest.
    for (const char* name : {DialogueString::treasureDlg, DialogueString::warningTreasureDlg,
                             DialogueString::luckyChestGame}) {
        RegisterDialogueShell(world, name);
    }
    RegisterGiftBoxTemplates(world);
}
