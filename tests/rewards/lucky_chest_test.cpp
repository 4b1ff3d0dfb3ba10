#include <gtest/gtest.h>

#include <string>

#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "rewards/lucky_chest_dialog.h"
#include "rewards/reward_data.h"
#include "rewards/treasure_item.h"
#include "tests/rewards/chest_world.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

namespace {

class LuckyChestThreadedTest : public ChestWorld {
protected:
    DialogLuckyChest& OpenLuckyChest() {
        DialogueManager::Instance()->DisplayDialogue(DialogueString::luckyChestGame, 1);
        Run(0.6);
        return *DialogLuckyChest::Instance();
    }
    int Balance(const ProfileData& p, ItemType type) {
        return type == ItemType::Gold ? p.user_Gold : p.user_Diamond;
    }
};

TEST_F(LuckyChestThreadedTest, ThePickedChestPaysOnceAtThePickAndTheNextOpeningIsFresh) {
    Start();
    DialogLuckyChest& lucky = OpenLuckyChest();
    ASSERT_EQ(lucky.m_ListBtnChest.size(), 3u);
    for (platform::Button* chest : lucky.m_ListBtnChest) EXPECT_TRUE(chest->IsInteractable());
    EXPECT_TRUE(lucky.txtPick->ActiveSelf());
    EXPECT_FALSE(lucky.backBtton->Object().ActiveSelf());

    const ProfileData before = Live();
    ASSERT_TRUE(lucky.m_ListBtnChest[1]->Click());
    platform::GameObject* reward = lucky.m_ObjReward.Get();
    ASSERT_TRUE(reward);
    const ItemType type = reward->GetComponent<ItemTreasure>()->receiveType;
    const int amount = RewardData::Of(*world).Find(reward->Name())->amount;
    EXPECT_EQ(Balance(Live(), type), Balance(before, type) + amount);
    EXPECT_EQ(Balance(Stored(), type), Balance(before, type) + amount) << "saved at the pick";
    EXPECT_FALSE(lucky.m_ListBtnChest[1]->Object().ActiveSelf());
    EXPECT_TRUE(lucky.m_ListObjChestOpen[1]->ActiveSelf());
    for (platform::Button* chest : lucky.m_ListBtnChest) EXPECT_FALSE(chest->IsInteractable());
    EXPECT_FALSE(lucky.txtPick->ActiveSelf());
    EXPECT_TRUE(lucky.backBtton->Object().ActiveSelf());
    EXPECT_EQ(reward->GetTransform().Parent()->Object().Name(), "pos_btnChest_2");
    EXPECT_FALSE(lucky.m_ListBtnChest[0]->Click()) << "one pick an opening";

    Run(1.2);
    ASSERT_TRUE(lucky.backBtton->Click());
    Run(1.5);
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::luckyChestGame));
    EXPECT_EQ(Balance(Live(), type), Balance(before, type) + amount) << "the flight pays nothing";
    EXPECT_FALSE(lucky.m_ObjReward);

    DialogLuckyChest& again = OpenLuckyChest();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(again.m_ListBtnChest[i]->Object().ActiveSelf());
        EXPECT_TRUE(again.m_ListBtnChest[i]->IsInteractable());
        EXPECT_FALSE(again.m_ListObjChestOpen[i]->ActiveSelf());
    }
    EXPECT_TRUE(again.txtPick->ActiveSelf());
}

TEST_F(LuckyChestThreadedTest, AKillDuringTheFlightKeepsTheRewardStoredOnce) {
    Start();
    DialogLuckyChest& lucky = OpenLuckyChest();
    const ProfileData before = Live();
    ASSERT_TRUE(lucky.m_ListBtnChest[0]->Click());
    const ItemType type = lucky.m_ObjReward->GetComponent<ItemTreasure>()->receiveType;
    const int amount = RewardData::Of(*world).Find(lucky.m_ObjReward->Name())->amount;
    Run(1.2);
    ASSERT_TRUE(lucky.backBtton->Click());
    Run(0.2);
    Kill();
    Start();
    EXPECT_EQ(Balance(Live(), type), Balance(before, type) + amount);
}

}  // namespace
