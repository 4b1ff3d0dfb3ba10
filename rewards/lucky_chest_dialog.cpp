/*
 * Runs one opening of a pick-a-chest dialogue: enabling it draws and pays a reward, and the pick
 * then brings that reward out. ChestClick finds the landing anchor, DisplayChest swaps the closed
 * chest for its open picture, and CreateReward clones the drawn template at the chest and flies it
 * to the anchor. The back button sends the reward on to the menu's bag, and the panel closes when
 * the flight calls back. m_Drawn holds the reward's name until the pick; m_ObjReward holds the
 * object from then until the dialogue is disabled.
 */
#include "rewards/lucky_chest_dialog.h"

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "rewards/reward_data.h"
#include "rewards/treasure_flight.h"
#include "rewards/treasure_item.h"
#include "ui/dialogue_manager.h"
#include "ui/main_menu.h"

using platform::Button;
using platform::GameObject;

DialogLuckyChest* DialogLuckyChest::Instance() {
    return platform::Instance<DialogLuckyChest>(CurrentWorld());
}

void DialogLuckyChest::OnFirstFrame() {
    if (backBtton) {
        backBtton->AddListener([this] {
            if (!backBtton->IsInteractable()) return;
            // Switched off before the flight starts, so a second press cannot launch another one.
            // OnDisable switches it back on for the next opening.
            backBtton->SetInteractable(false);
            HideReward();
            if (MainMenu* menu = MainMenu::Instance()) menu->EnableAllButton();
        });
    }
    for (Button* chest : m_ListBtnChest) {
        if (!chest) continue;
        // The listener keeps a Ref instead of the raw pointer, so a click on a chest that is gone
        // does nothing.
        platform::Ref<Button> picked(chest);
        chest->AddListener([this, picked] {
            if (Button* b = picked.Get(); b && b->IsInteractable()) ChestClick(*b);
        });
    }
}

void DialogLuckyChest::OnDisable() {
    if (backBtton) backBtton->SetInteractable(true);
    // This also resets the guard in ChestClick: a reward left in m_ObjReward would block the pick
    // of the next opening.
    ClearReward();
}

void DialogLuckyChest::InitChest() {
    // The gift box opens this dialogue as it records its opening: the reward is paid with that
    // record, whichever chest is picked, so a kill before or after the pick loses nothing.
    DrawReward();
    if (backBtton) backBtton->Object().SetActive(false);
    if (txtPick) txtPick->SetActive(true);
    BGEffectAnim();
    for (size_t i = 0; i < m_ListBtnChest.size(); ++i) {
        if (Button* chest = m_ListBtnChest[i]) {
            chest->Object().SetActive(true);
            chest->SetInteractable(true);
        }
        // The lists may differ in length; a closed chest without an open partner can still be
        // picked.
        if (i < m_ListObjChestOpen.size() && m_ListObjChestOpen[i]) {
            m_ListObjChestOpen[i]->SetActive(false);
        }
    }
}

void DialogLuckyChest::ChestClick(Button& btnChest) {
    // One pick an opening.
    if (m_ObjReward) return;
    // For a chest named btnChest_2 the anchor is pos_btnChest_2. The search comes before any
    // change, so a missing anchor leaves the chests closed and pickable.
    const std::string anchor = "pos_" + btnChest.Object().Name();
    GameObject* endPos = nullptr;
    for (GameObject* pos : posList) {
        if (pos && pos->Name() == anchor) {
            endPos = pos;
            break;
        }
    }
    if (!endPos) {
        platform::Log::Warning("DialogLuckyChest: no anchor " + anchor);
        return;
    }
    DisplayChest(btnChest);
    CreateReward(btnChest.Object(), *endPos);
}

void DialogLuckyChest::DisplayChest(Button& targetButton) {
    for (size_t i = 0; i < m_ListBtnChest.size(); ++i) {
        Button* chest = m_ListBtnChest[i];
        if (!chest) continue;
        if (chest->Object().Name() == targetButton.Object().Name()) {
            chest->Object().SetActive(false);
            if (i < m_ListObjChestOpen.size() && m_ListObjChestOpen[i]) {
                m_ListObjChestOpen[i]->SetActive(true);
            }
        }
        // Reached for the picked chest as well as the others; InitChest makes them pickable again.
        chest->SetInteractable(false);
    }
}

// Picks a template name and pays its amount at a price of 0. A name that RewardData does not know
// stays drawn, so its picture can still fly out, but a warning takes the place of the payment.
void DialogLuckyChest::DrawReward() {
    m_Drawn.clear();
    if (rewardTemplatesList.empty()) {
        platform::Log::Warning("DialogLuckyChest: no reward templates; the chest holds nothing");
        return;
    }
    // The index relies on Range leaving out its upper bound: with 6 templates, pick must lie in 0
    // to 5.
    const int pick = GetWorld().GetRandom().Range(0, static_cast<int>(rewardTemplatesList.size()));
    m_Drawn = rewardTemplatesList[static_cast<size_t>(pick)];
    const RewardKind* reward = RewardData::Of(GetWorld()).Find(m_Drawn);
    UserProfile* profile = UserProfile::Instance();
    if (!reward) {
        platform::Log::Warning("DialogLuckyChest: the reward " + m_Drawn + " pays nothing");
    } else if (profile) {
        profile->ProcessBuy(ItemType::Gold, reward->receiveType, 0, reward->amount, "");
    }
}

void DialogLuckyChest::CreateReward(GameObject& chestTrans, GameObject& endPos) {
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundGiftFly();
    // Shown without an opening (nothing drawn): this pick is its opening.
    if (m_Drawn.empty()) DrawReward();
    // Taken out of the member, so that DrawnReward reads empty once the reward is out. The clear
    // is needed because a moved-from string has unspecified content.
    const std::string drawn = std::move(m_Drawn);
    m_Drawn.clear();
    if (GameObject* reward = drawn.empty() ? nullptr : GetWorld().Clone(drawn, &chestTrans)) {
        // The reward starts as a child of the chest, which DisplayChest has just hidden, so it
        // cannot stay there.
        MoveUnderKeepingPlace(*reward, endPos);
        m_ObjReward = reward;
        // DrawReward has paid already; without this mark ReceiveTreasure would pay the same amount
        // again.
        if (auto* item = reward->GetComponent<ItemTreasure>()) item->paid = true;
        DisplayReward(*reward, endPos, 1);
    }
    // Shown even when no reward came out, so that the player can still leave the dialogue.
    if (backBtton) backBtton->Object().SetActive(true);
    if (txtPick) txtPick->SetActive(false);
}

void DialogLuckyChest::BGEffectAnim() {
    if (m_BgEffect) SpinBackground(m_BgEffect->Object());
}

void DialogLuckyChest::DisplayReward(GameObject& objReward, GameObject& endPos, float delta) {
    const RewardFlightDef def{durationMove,    durationScale, easeStyleScale,
                              easeStyleRotate, easeStyleMove, false};
    // The callback runs later, when the dialogue or the reward may be gone, so it holds Refs and
    // checks both.
    platform::Ref<DialogLuckyChest> self(this);
    platform::Ref<GameObject> reward(&objReward);
    FlyReward(objReward, endPos, delta, def, [self, reward] {
        DialogLuckyChest* d = self.Get();
        GameObject* o = reward.Get();
        if (!d) return;
        d->Close();
        if (ItemTreasure* item = o ? o->GetComponent<ItemTreasure>() : nullptr) {
            d->ReceiveTreasure(*o, *item);
        }
    });
}

void DialogLuckyChest::ReceiveTreasure(GameObject& objReward, ItemTreasure& itemReward) {
    (void)objReward;
    itemReward.Pay();
}

void DialogLuckyChest::Close() {
    DialogueManager* dialogues = DialogueManager::Instance();
    if (dialogues && child) dialogues->DisplayDialogue(*child, 0);
}

// With a flight, the callback in DisplayReward closes the dialogue. Without a live reward, a menu
// or a bag button there is no flight to wait for, so it closes at once.
void DialogLuckyChest::HideReward() {
    MainMenu* menu = MainMenu::Instance();
    GameObject* reward = m_ObjReward.Get();
    if (reward && menu && menu->btnBag) {
        DisplayReward(*reward, menu->btnBag->Object(), 0);
    } else {
        Close();
    }
}

void DialogLuckyChest::ClearReward() {
    // A world being torn down takes the reward with it.
    GameObject* reward = m_ObjReward.Get();
    if (reward && !GetWorld().IsQuitting()) GetWorld().Destroy(*reward);
    m_ObjReward.Reset();
}
