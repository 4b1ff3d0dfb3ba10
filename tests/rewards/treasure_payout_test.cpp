/*
 * Checks that opening a treasure chest credits the wallet and stores it at once, and that the
 * reward animation afterwards changes neither. The tests start the game, record the wallet, tap
 * the chest and add the amounts of the drawn rewards to get the expected total. The live and
 * stored profiles are then compared with that total after the tap, after collection, or after a
 * kill and restart. The starting wallet has to be read before the tap, because the tap itself
 * pays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_timer.h"
#include "rewards/reward_data.h"
#include "rewards/treasure.h"
#include "rewards/treasure_item.h"
#include "tests/rewards/chest_world.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"

namespace {

struct Wallet {
    int gold = 0;
    int diamonds = 0;
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

// googletest prints a mismatch through this, for example as "5 gold, 2 diamonds". It shares a
// namespace with Wallet so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Wallet& w) {
    return out << w.gold << " gold, " << w.diamonds << " diamonds";
}

class TreasureThreadedTest : public ChestWorld {
protected:
    Wallet LiveWallet() { return {Live().user_Gold, Live().user_Diamond}; }
    Wallet StoredWallet() const {
        const ProfileData p = Stored();
        return {p.user_Gold, p.user_Diamond};
    }
    // The wallet after `before` has received `rewards`, by the designer's amounts.
    Wallet Plus(Wallet before, const std::vector<std::string>& rewards) {
        // A name drawn twice is added twice. Whatever is not Gold counts as diamonds.
        for (const std::string& name : rewards) {
            const RewardKind* kind = RewardData::Of(*world).Find(name);
            // A fatal ASSERT needs a void function, so an unknown name is reported here and then
            // skipped, which avoids reading through null.
            EXPECT_TRUE(kind) << name;
            if (!kind) continue;
            (kind->receiveType == ItemType::Gold ? before.gold : before.diamonds) += kind->amount;
        }
        return before;
    }
    // Taps the ready chest: returns the three rewards it drew.
    std::vector<std::string> OpenChest() {
        EXPECT_TRUE(ChestTimer::Instance()->chestButton->Click());
        auto* treasure = DialogueManager::Instance()
                             ->GetDialogueTransform(DialogueString::treasureDlg)
                             ->GetComponent<Treasure>();
        return treasure ? treasure->DrawnRewards() : std::vector<std::string>{};
    }
};

// Paid when the chest opens, saved at once; the flights out and to the bag pay nothing more.
TEST_F(TreasureThreadedTest, TheChestPaysItsThreeRewardsOnceWhenItOpens) {
    Start();
    const Wallet before = LiveWallet();
    const std::vector<std::string> drawn = OpenChest();
    ASSERT_EQ(drawn.size(), 3u);
    const Wallet paid = Plus(before, drawn);
    EXPECT_EQ(LiveWallet(), paid);
    EXPECT_EQ(StoredWallet(), paid) << "saved with the opening";

    // The three come out 0.5 s apart, onto their anchors, each with its amount.
    Run(1.1);
    Treasure* treasure = Treasure::Instance();
    ASSERT_TRUE(treasure);
    // With 0.5 s between rewards, exactly one at 1.1 s means the first came out after 0.6 s. The
    // third follows 1 s behind the first, so all three are listed by 2.1 s.
    EXPECT_EQ(treasure->m_rewardList.size(), 1u);
    Run(1.0);
    ASSERT_EQ(treasure->m_rewardList.size(), 3u);
    EXPECT_FALSE(treasure->backBtton->Object().ActiveSelf()) << "not before all are out";
    Run(1.0);
    EXPECT_TRUE(treasure->backBtton->Object().ActiveSelf());
    for (size_t i = 0; i < 3; ++i) {
        platform::GameObject* reward = treasure->m_rewardList[i].Get();
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->Name(), drawn[i]);
        EXPECT_EQ(reward->GetTransform().Parent()->Object().Name(),
                  "pos_3item_" + std::to_string(i + 1));
        const auto* item = reward->GetComponent<ItemTreasure>();
        EXPECT_EQ(item->m_txtQuantity->Text(),
                  std::to_string(RewardData::Of(*world).Find(drawn[i])->amount));
        EXPECT_TRUE(item->m_txtQuantity->Object().ActiveSelf()) << "shown once it has landed";
        EXPECT_FLOAT_EQ(reward->GetTransform().localScale.x, 1);
    }

    // Taken to the bag: they fly onto it, the dialogue closes, and the wallet is as it was.
    const platform::Vector2 bag = MainMenu::Instance()
                                      ->btnBag->Object()
                                      .GetComponent<platform::RectTransform>()
                                      ->ScreenRect()
                                      .Center();
    // Measures on screen from the first reward's own origin to the bag's centre. It reads the
    // reward list, so it is called only before the dialogue closes.
    auto distanceToBag = [&] {
        const platform::Vector2 at =
            treasure->m_rewardList[0]->GetComponent<platform::RectTransform>()->LocalToScreen(
                {0, 0});
        return std::hypot(at.x - bag.x, at.y - bag.y);
    };
    const float away = distanceToBag();
    // A start more than 100 away makes the 15% check below prove real travel: from 200, fewer than
    // 30 may remain.
    ASSERT_GT(away, 100);
    ASSERT_TRUE(treasure->backBtton->Click());
    Run(0.45);
    EXPECT_LT(distanceToBag(), 0.15f * away);
    Run(1.5);
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::treasureDlg));
    EXPECT_EQ(LiveWallet(), paid);
    EXPECT_EQ(StoredWallet(), paid);
    EXPECT_TRUE(MainMenu::Instance()->btnGo->IsInteractable());
    EXPECT_FALSE(ChestTimer::Instance()->IsChestReady());
}

// A kill in the middle of either flight loses nothing and pays nothing twice.
TEST_F(TreasureThreadedTest, AKillDuringTheFlightKeepsTheTreasureStoredOnce) {
    // A negative value selects the outward flight. 3.2 s lies past the 3.1 s at which the test
    // above finds the back button active.
    for (const double collectAfter : {-1.0, 3.2}) {
        SCOPED_TRACE(collectAfter < 0 ? "coming out" : "going to the bag");
        // Storage outlives the first pass and keeps its opening, so without this the chest would
        // not be ready for the second.
        store->DeleteKey(ChestTimer::kLastChestOpen);
        Start();
        const Wallet before = LiveWallet();
        const Wallet paid = Plus(before, OpenChest());
        if (collectAfter < 0) {
            Run(1.3);  // the first reward is on its way out
        } else {
            Run(collectAfter);
            ASSERT_TRUE(Treasure::Instance()->backBtton->Click());
            Run(0.2);
        }
        Kill();
        EXPECT_EQ(StoredWallet(), paid);

        Start();
        EXPECT_EQ(LiveWallet(), paid);
        EXPECT_FALSE(ChestTimer::Instance()->IsChestReady()) << "the opening was kept too";
        // Five more seconds would expose a payment made late after the restart.
        Run(5);
        EXPECT_EQ(StoredWallet(), paid);
    }
}

}  // namespace
