/*
 * Plays the lucky chest dialogue in a whole headless game and follows one reward from the opening
 * through the pick to the flight. The profile is read both live and from the store, so a payment
 * that is late, repeated or unsaved shows up as a wrong balance. Expected balances are worked out
 * from a copy of the profile taken before the dialogue opens.
 */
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
    // Opens the lucky chest as the gift box does; returns the reward it drew and paid.
    const RewardKind& OpenLuckyChest() {
        DialogueManager::Instance()->DisplayDialogue(DialogueString::luckyChestGame, 1);
        // The draw is read before any frame runs, so it has to be made inside DisplayDialogue
        // itself.
        const RewardKind* kind = RewardData::Of(*world).Find(Lucky().DrawnReward());
        EXPECT_TRUE(kind);
        Run(0.6);
        // A failed EXPECT does not stop the helper, so the first reward stands in to keep the
        // returned reference valid.
        return kind ? *kind : RewardData::Of(*world).rewards.front();
    }
    DialogLuckyChest& Lucky() {
        return *DialogueManager::Instance()
                    ->GetDialogueTransform(DialogueString::luckyChestGame)
                    ->GetComponent<DialogLuckyChest>();
    }
    // Every type but Gold reads as diamonds, which holds only while rewards are Gold or Diamond.
    static int Balance(const ProfileData& p, ItemType type) {
        return type == ItemType::Gold ? p.user_Gold : p.user_Diamond;
    }
};

// Paid with the opening, before any pick; the pick shows that reward and the flight pays nothing.
TEST_F(LuckyChestThreadedTest, TheOpeningPaysOnceThePickShowsItAndTheNextOpeningIsFresh) {
    Start();
    // This must be a copy, since the opening changes the profile Live() refers to. With 100 gold
    // before and a reward of 30, every later check expects 130.
    const ProfileData before = Live();
    const RewardKind& reward = OpenLuckyChest();
    const int paid = Balance(before, reward.receiveType) + reward.amount;
    EXPECT_EQ(Balance(Live(), reward.receiveType), paid);
    EXPECT_EQ(Balance(Stored(), reward.receiveType), paid) << "saved with the opening";

    DialogLuckyChest& lucky = Lucky();
    ASSERT_EQ(lucky.m_ListBtnChest.size(), 3u);
    for (platform::Button* chest : lucky.m_ListBtnChest) EXPECT_TRUE(chest->IsInteractable());
    EXPECT_TRUE(lucky.txtPick->ActiveSelf());
    EXPECT_FALSE(lucky.backBtton->Object().ActiveSelf());

    ASSERT_TRUE(lucky.m_ListBtnChest[1]->Click());
    platform::GameObject* shown = lucky.m_ObjReward.Get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Name(), reward.name);
    // Holder names count from one, so index 1 belongs to "pos_btnChest_2".
    EXPECT_EQ(shown->GetTransform().Parent()->Object().Name(), "pos_btnChest_2");
    EXPECT_FALSE(lucky.m_ListBtnChest[1]->Object().ActiveSelf());
    EXPECT_TRUE(lucky.m_ListObjChestOpen[1]->ActiveSelf());
    for (platform::Button* chest : lucky.m_ListBtnChest) EXPECT_FALSE(chest->IsInteractable());
    EXPECT_FALSE(lucky.txtPick->ActiveSelf());
    EXPECT_TRUE(lucky.backBtton->Object().ActiveSelf());
    EXPECT_FALSE(lucky.m_ListBtnChest[0]->Click()) << "one pick an opening";
    EXPECT_EQ(Balance(Live(), reward.receiveType), paid) << "the pick pays nothing more";

    Run(1.2);
    ASSERT_TRUE(lucky.backBtton->Click());
    Run(1.5);
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::luckyChestGame));
    EXPECT_EQ(Balance(Live(), reward.receiveType), paid) << "nor does the flight";
    EXPECT_EQ(Balance(Stored(), reward.receiveType), paid);
    EXPECT_FALSE(lucky.m_ObjReward);

    // The same dialogue object is shown again, so the state left by the first pick must be reset
    // by the opening.
    OpenLuckyChest();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(lucky.m_ListBtnChest[i]->Object().ActiveSelf());
        EXPECT_TRUE(lucky.m_ListBtnChest[i]->IsInteractable());
        EXPECT_FALSE(lucky.m_ListObjChestOpen[i]->ActiveSelf());
    }
    EXPECT_TRUE(lucky.txtPick->ActiveSelf());
}

// A kill before the pick, or during the flight to the bag, loses nothing and pays nothing twice.
TEST_F(LuckyChestThreadedTest, AKillInsideTheDialogueKeepsTheRewardStoredOnce) {
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "flying to the bag" : "before the pick");
        Start();
        // Taken anew in each pass, because the second starts from the balance the first left in
        // the store.
        const ProfileData before = Live();
        const RewardKind& reward = OpenLuckyChest();
        // The type and the expected balance are copied out here because reward refers to data of
        // the world that Kill destroys.
        const ItemType type = reward.receiveType;
        const int paid = Balance(before, type) + reward.amount;
        if (picked) {
            ASSERT_TRUE(Lucky().m_ListBtnChest[0]->Click());
            Run(1.2);
            ASSERT_TRUE(Lucky().backBtton->Click());
            // Far shorter than the 1.5 s the other test allows for closing, so the kill lands
            // mid-flight.
            Run(0.2);
        }
        Kill();
        EXPECT_EQ(Balance(Stored(), type), paid);
        // Loading the profile again shows that a restart does not pay the interrupted reward a
        // second time.
        Start();
        EXPECT_EQ(Balance(Live(), type), paid);
    }
}

}  // namespace
