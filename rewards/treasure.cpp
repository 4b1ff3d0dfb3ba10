/*
 * Hands out a set of rewards at once when the timed chest is opened. DrawRewards picks and pays
 * them, and ShowRewardList starts a task that brings them out of the menu chest one after another.
 * The back button appears after the last one and sends them to the bag, and the dialogue closes
 * when a flight calls back. m_Drawn carries the names from the draw to the show, and m_rewardList
 * keeps the objects for the trip to the bag and for the clean-up at the next opening.
 */
#include "rewards/treasure.h"

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "rewards/chest_timer.h"
#include "rewards/reward_data.h"
#include "rewards/treasure_flight.h"
#include "rewards/treasure_item.h"
#include "ui/dialogue_manager.h"
#include "ui/main_menu.h"

using platform::GameObject;

Treasure* Treasure::Instance() {
    return platform::Instance<Treasure>(CurrentWorld());
}

void Treasure::OnFirstFrame() {
    if (!backBtton) return;
    backBtton->AddListener([this] {
        if (!backBtton->IsInteractable()) return;
        // Blocks a second press while the rewards fly; OnDisable lifts the block.
        backBtton->SetInteractable(false);
        HideReward();
        if (ChestTimer* chest = ChestTimer::Instance()) chest->DisplayTreasureClose();
        if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(true);
    });
}

void Treasure::OnEnable() {
    // Rewards of the previous opening are destroyed here, at the start of the next one.
    ClearReward();
    // Hidden until CreateRewardList has brought everything out, so the player cannot collect half
    // a set.
    if (backBtton) backBtton->Object().SetActive(false);
}

void Treasure::OnDisable() {
    if (backBtton) backBtton->SetInteractable(true);
}

// Gives the first anchor of that name, or null; the caller then skips the picture of that reward.
GameObject* Treasure::Anchor(const std::string& name) const {
    for (GameObject* anchor : posList) {
        if (anchor && anchor->Name() == name) return anchor;
    }
    return nullptr;
}

// The draws are independent, so one reward can come up more than once, and each time it is paid
// again. Payment happens here, before any picture is shown. A name without data stays in the list
// but pays nothing.
void Treasure::DrawRewards() {
    m_Drawn.clear();
    if (rewardTemplatesList.empty()) {
        platform::Log::Warning("Treasure: no reward templates; the chest holds nothing");
        return;
    }
    const RewardData& data = RewardData::Of(GetWorld());
    UserProfile* profile = UserProfile::Instance();
    for (int i = 0; i < kRewardCount; ++i) {
        const int pick =
            GetWorld().GetRandom().Range(0, static_cast<int>(rewardTemplatesList.size()));
        const std::string& name = rewardTemplatesList[static_cast<size_t>(pick)];
        m_Drawn.push_back(name);
        const RewardKind* reward = data.Find(name);
        if (!reward) {
            platform::Log::Warning("Treasure: the reward " + name + " pays nothing");
        } else if (profile) {
            profile->ProcessBuy(ItemType::Gold, reward->receiveType, 0, reward->amount, "");
        }
    }
}

void Treasure::ShowRewardList() {
    BGEffectAnim();
    StartTask(CreateRewardList());
}

void Treasure::BGEffectAnim() {
    if (m_BgEffect) SpinBackground(m_BgEffect->Object());
}

platform::Task Treasure::CreateRewardList() {
    ChestTimer* chest = ChestTimer::Instance();
    GameObject* start = chest && chest->chestButton ? &chest->chestButton->Object() : nullptr;
    m_rewardList.clear();
    // Shown without an opening (nothing drawn yet): this show is its opening.
    if (static_cast<int>(m_Drawn.size()) != kRewardCount) DrawRewards();
    // The task works on its own list, which stays intact across the waits below even if m_Drawn is
    // filled again meanwhile.
    const std::vector<std::string> drawn = std::move(m_Drawn);
    m_Drawn.clear();
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundGiftFly();
        m_TransParent = Anchor("pos_3item_" + std::to_string(i + 1));
        if (!m_TransParent) {
            platform::Log::Warning("Treasure: no anchor pos_3item_" + std::to_string(i + 1));
        } else if (GameObject* reward = GetWorld().Clone(drawn[i], start ? start : m_TransParent)) {
            MoveUnderKeepingPlace(*reward, *m_TransParent);
            // DrawRewards has paid this one, so the later Pay must not add it again.
            if (auto* item = reward->GetComponent<ItemTreasure>()) item->paid = true;
            DisplayReward(*reward, *m_TransParent, 1);
            m_rewardList.emplace_back(reward);
        }
        // Spaces the rewards half a second apart. The wait also follows the last one, so the back
        // button comes half a second after it sets off.
        co_await platform::WaitSeconds{0.5};
    }
    if (backBtton) backBtton->Object().SetActive(true);
}

void Treasure::DisplayReward(GameObject& objReward, GameObject& endPos, float delta) {
    const RewardFlightDef def{durationMove,    durationScale, easeStyleScale,
                              easeStyleRotate, easeStyleMove, true};
    // The flight may outlast the dialogue or the reward, so the callback holds Refs. Without the
    // dialogue it stops; without the reward it still closes the panel.
    platform::Ref<Treasure> self(this);
    platform::Ref<GameObject> reward(&objReward);
    FlyReward(objReward, endPos, delta, def, [self, reward] {
        Treasure* t = self.Get();
        GameObject* o = reward.Get();
        if (!t) return;
        t->Close();
        if (ItemTreasure* item = o ? o->GetComponent<ItemTreasure>() : nullptr) {
            t->ReceiveTreasure(*o, *item);
        }
    });
}

void Treasure::ReceiveTreasure(GameObject& objReward, ItemTreasure& itemReward) {
    (void)objReward;
    itemReward.Pay();
}

void Treasure::Close() {
    DialogueManager* dialogues = DialogueManager::Instance();
    if (dialogues && child) dialogues->DisplayDialogue(*child, 0);
}

void Treasure::HideReward() {
    MainMenu* menu = MainMenu::Instance();
    GameObject* bag = menu && menu->btnBag ? &menu->btnBag->Object() : nullptr;
    bool flying = false;
    for (const auto& ref : m_rewardList) {
        GameObject* reward = ref.Get();
        // A reward that is gone is skipped, and without a bag button they all are; flying then
        // stays false and the dialogue closes directly.
        if (!reward || !bag) continue;
        DisplayReward(*reward, *bag, 0);
        flying = true;
    }
    // Nothing to take away: the dialogue still closes.
    if (!flying) Close();
}

void Treasure::ClearReward() {
    for (const auto& ref : m_rewardList) {
        if (GameObject* reward = ref.Get()) GetWorld().Destroy(*reward);
    }
    // Destroying the objects leaves their Refs in the list, so the list is emptied as well.
    m_rewardList.clear();
}
