/*
 * Runs the dialogue that sells an early chest opening for diamonds. Each frame recomputes the
 * price and copies the chest's countdown text; a tap on open-now computes the price once more,
 * pays and opens the chest, or raises the warning dialogue. Either button then closes the panel
 * and gives the main menu its buttons back.
 */
#include "rewards/treasure_warning_dialog.h"

#include <string>

#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/scene/world.h"
#include "platform/time/wall_clock.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_countdown.h"
#include "rewards/chest_timer.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"

void DialogWarningTreasure::OnFirstFrame() {
    if (m_TxtTimeChest) m_TxtTimeChest->SetText("");
    if (btnOpenNow) {
        btnOpenNow->AddListener([this] {
            if (!btnOpenNow->IsInteractable()) return;
            // Locked before anything is paid, so a second tap while the panel is closing cannot
            // buy twice; OnDisable unlocks both buttons for the next showing.
            btnOpenNow->SetInteractable(false);
            OpenNowClick();
            // Runs whatever OpenNowClick did, so the panel also closes when the diamonds were too
            // few.
            Leave();
        });
    }
    if (btnCancel) {
        btnCancel->AddListener([this] {
            if (!btnCancel->IsInteractable()) return;
            btnCancel->SetInteractable(false);
            Leave();
        });
    }
}

void DialogWarningTreasure::OnUpdate() {
    CalculateDiamondSpend();
    const ChestTimer* chest = ChestTimer::Instance();
    if (m_TxtTimeChest && chest && chest->m_ChestTimer) {
        m_TxtTimeChest->SetText(chest->m_ChestTimer->Text());
    }
}

void DialogWarningTreasure::OnDisable() {
    if (btnOpenNow) btnOpenNow->SetInteractable(true);
    if (btnCancel) btnCancel->SetInteractable(true);
}

void DialogWarningTreasure::CalculateDiamondSpend() {
    const ChestTimer* chest = ChestTimer::Instance();
    const platform::WallClock* clock = GetWorld().Services().clock;
    // Stays 0 when the chest is ready, and also when there is no chest or clock to reckon from.
    diamondNeed = 0;
    // The clock now, not the minute's last tick: the price is never a minute stale.
    if (chest && clock && !chest->IsChestReady()) {
        const float left = ChestCountdown::SecondsLeft(static_cast<uint64_t>(clock->NowTicks()),
                                                       chest->lastChestOpen, chest->msToWait);
        diamondNeed = ChestCountdown::OpenNowPrice(left, chest->msToWait, diamondSpend);
    }
    if (m_TxtDiamond) m_TxtDiamond->SetText(std::to_string(diamondNeed));
}

void DialogWarningTreasure::OpenNowClick() {
    // The tap comes after the last OnUpdate, so the price is brought up to date before the wallet
    // is checked against it.
    CalculateDiamondSpend();
    UserProfile* profile = UserProfile::Instance();
    ChestTimer* chest = ChestTimer::Instance();
    if (!profile || !chest) return;
    if (profile->CheckPriceToBuy(ItemType::Diamond, diamondNeed)) {
        profile->ProcessBuy(ItemType::Diamond, ItemType::Diamond, diamondNeed, 0, "");
        // Set before OpenNow, so the flag is already up while the chest opens.
        chest->checkOpenNow = true;
        chest->OpenNow();
    } else if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::warningBuyDlg, 1);
        if (child) dialogues->DisplayDialogue(*child, 0);
    }
}

void DialogWarningTreasure::Leave() {
    DialogueManager* dialogues = DialogueManager::Instance();
    if (dialogues && child) dialogues->DisplayDialogue(*child, 0);
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
    if (MainMenu* menu = MainMenu::Instance()) menu->EnableAllButton();
}
