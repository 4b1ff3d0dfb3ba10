/*
 * Exercises the operations of the user profile on the record that start-up creates: wallet, bag,
 * scores, missions, settings and outfit. The tests set fields directly through d(), call one
 * operation and read the record in memory; where writing matters they also compare the text in the
 * store. Most operations change memory only, so a changed field does not imply a changed store.
 * The last test walks through those operations in one sequence and ends with a reward that writes
 * them all.
 */
#include "app/user_profile.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/app/game_fixture.h"

namespace {

// One frame is enough for the profile to exist. The start-up's second check, half a second in, has
// not run at that point, so a test that runs the clock further must first go past it or lose its
// changes to the reread record.
class ProfileOps : public GameFixture {
protected:
    ProfileOps() {
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(1.0 / 60);
        p = UserProfile::Instance();
    }
    ProfileData& d() { return p->datas; }
    // Counts entries instead of testing for presence, so an expected 1 also proves that a mission
    // was not recorded twice.
    int Missions(const std::string& id) {
        int n = 0;
        for (const MissionData& m : d().missions) n += m.id == id;
        return n;
    }
    UserProfile* p = nullptr;
};

}  // namespace

TEST_F(ProfileOps, PriceCheckAndPurchases) {
    d().user_Gold = 300;
    d().user_Diamond = 10;
    struct Case {
        ItemType type;
        int price;
        bool ok;
    };
    // A price equal to the balance can be paid: 300 of 300 gold passes and 301 fails. The types
    // that are not wallet currencies pass at any price, here 1 << 30, far above both balances.
    for (Case c : {Case{ItemType::Gold, 300, true}, Case{ItemType::Gold, 301, false},
                   Case{ItemType::Diamond, 10, true}, Case{ItemType::Diamond, 11, false},
                   Case{ItemType::Items, 1 << 30, true}, Case{ItemType::Money, 1 << 30, true},
                   Case{ItemType::Pack_1, 1 << 30, true}}) {
        EXPECT_EQ(p->CheckPriceToBuy(c.type, c.price), c.ok)
            << static_cast<int>(c.type) << " " << c.price;
    }
    // Pays 10 diamonds and adds 500 gold, so 300 gold becomes 800. The next purchase pays 300 gold
    // for an item and adds nothing to the wallet, leaving 500.
    p->ProcessBuy(ItemType::Diamond, ItemType::Gold, 10, 500, "gold_pack");
    EXPECT_EQ(d().user_Diamond, 0);
    EXPECT_EQ(d().user_Gold, 800);
    p->ProcessBuy(ItemType::Gold, ItemType::Items, 300, 0, "surf_gold_1");
    EXPECT_EQ(d().user_Gold, 500);
    EXPECT_EQ(d().user_Diamond, 0);
    // The wallet change is written at once.
    EXPECT_NE(Stored().find("\"user_Gold\":500,\"user_Diamond\":0,"), std::string::npos);

    p->GetReward(ItemType::Diamond, 25);
    // A reward type that is not a currency leaves both balances as they were.
    p->GetReward(ItemType::Accessories, 99);
    EXPECT_EQ(d().user_Diamond, 25);
    EXPECT_NE(Stored().find("\"user_Diamond\":25,"), std::string::npos);
}

TEST_F(ProfileOps, ItemsAreOwnedOnceAndSurfboardsCountTowardsAchievements) {
    p->AddItem("surf_gold_1", false);
    // The item is already owned, so neither the bag nor the board count grows, even with the other
    // flag value.
    p->AddItem("surf_gold_1", true);
    EXPECT_EQ(d().surfBought, 1);
    EXPECT_EQ(Missions("achievement_reach_2_surfs"), 0);
    p->AddItem("scarf_red", false);
    EXPECT_EQ(d().surfBought, 1);
    // The second bought board reaches the first achievement. The default board is in the bag from
    // the start but is not part of surfBought.
    p->AddItem("surf_diamond_2", false);
    EXPECT_EQ(Missions("achievement_reach_2_surfs"), 1);
    for (const char* id : {"surf_gold_2", "surf_gold_3", "surf_gold_4", "surf_gold_5"}) {
        p->AddItem(id, false);
    }
    EXPECT_EQ(d().surfBought, 6);
    EXPECT_EQ(Missions("achievement_reach_2_surfs"), 1);
    EXPECT_EQ(Missions("achievement_reach_5_surfs"), 1);
    // The default board, the scarf and the six bought boards.
    EXPECT_EQ(d().itemsInBag.size(), 8u);
}

TEST_F(ProfileOps, CountItemInBagCountsTheNumberedGroup) {
    for (int i = 6; i <= 18; ++i) p->AddItem("surf_gold_" + std::to_string(i), false);
    p->AddItem("surf_gold_06", false);  // a leading zero is another id
    // Both ends of the range count: 6 to 18 is 13 ids, and the extra "surf_gold_06" is not among
    // them. A reversed range gives 0.
    EXPECT_EQ(p->CountItemInBag("gold", 6, 18), 13);
    EXPECT_EQ(p->CountItemInBag("gold", 1, 5), 0);
    EXPECT_EQ(p->CountItemInBag("gold", 18, 6), 0);
    // Index 0 is the default board and 1 is number 6, so index 3 is number 8. The count drops by
    // one and does not stop at the gap.
    d().itemsInBag.erase(d().itemsInBag.begin() + 3);
    EXPECT_EQ(p->CountItemInBag("gold", 6, 18), 12);
}

TEST_F(ProfileOps, HighScoreAchievementsNeedTheExactValue) {
    struct Case {
        int from;
        int to;
        bool recorded;
    };
    // The achievement needs a new best of exactly 1000. Going from 900 to 1001 raises the best
    // score but records nothing, and 1000 again is no improvement.
    for (Case c : {Case{900, 1000, true}, Case{900, 1001, false}, Case{1000, 1000, false}}) {
        d().missions.clear();
        d().highestPoint = c.from;
        p->UpdateHighestPoint(c.to);
        EXPECT_EQ(Missions("achievement_reach_1000_points"), c.recorded ? 1 : 0) << c.to;
        EXPECT_EQ(d().highestPoint, std::max(c.from, c.to));
    }
    d().highestPoint = 2999;
    p->UpdateHighestPoint(3000);
    EXPECT_EQ(Missions("achievement_reach_3000_points"), 1);
    p->UpdateHighestPoint(10);
    EXPECT_EQ(d().highestPoint, 3000);
}

TEST_F(ProfileOps, FinishedRunsRecordTheirAchievementsAndEverySecondShowsAnInterstitial) {
    platform::LogCapture log;
    // The capture above has to exist before these runs, because an interstitial that is not ready
    // shows itself only as a log line.
    for (int run = 1; run <= 3; ++run) p->UpdateGamePlayed();
    EXPECT_EQ(Missions("achievement_complete_3_games"), 1);
    // Runs 2 only: 1 and 3 are odd.
    auto interstitials = [&] {
        int n = 0;
        for (const std::string& line : log.Lines()) n += line == "Interstitial is not ready yet";
        return n;
    };
    EXPECT_EQ(interstitials(), 1);
    p->UpdateGamePlayed();
    EXPECT_EQ(interstitials(), 2);
    // Runs 5 to 50 pass the marks at 10 and 50, while the mission for 3 games stays a single
    // entry.
    for (int run = 5; run <= 50; ++run) p->UpdateGamePlayed();
    EXPECT_EQ(Missions("achievement_complete_10_games"), 1);
    EXPECT_EQ(Missions("achievement_complete_50_games"), 1);
    EXPECT_EQ(Missions("achievement_complete_3_games"), 1);
}

TEST_F(ProfileOps, MissionsAreFoundByIdAndMarkedReceived) {
    EXPECT_EQ(p->GetMissionData("achievement_buy_100_diamonds"), nullptr);
    // Marking an unknown mission must not create it.
    p->MissionReceived("achievement_buy_100_diamonds");
    EXPECT_TRUE(d().missions.empty());
    p->CompleteBuyInApp();
    p->CompleteBuyInApp();
    EXPECT_EQ(Missions("achievement_buy_100_diamonds"), 1);
    p->AddNewMission("quest_daily", 1);
    // Adding a known id again with 0 does not turn its received flag back.
    p->AddNewMission("quest_daily", 0);
    p->MissionReceived("achievement_buy_100_diamonds");
    EXPECT_EQ(p->GetMissionData("achievement_buy_100_diamonds")->received, 1);
    EXPECT_EQ(p->GetMissionData("quest_daily")->received, 1);
}

TEST_F(ProfileOps, SettingsAndOutfitChangeOnlyTheirFields) {
    p->UpdateSound(false);
    EXPECT_EQ(d().sound, 0);
    EXPECT_EQ(audio->MasterVolume(), 0.0f);
    p->UpdateSound(true);
    EXPECT_EQ(audio->MasterVolume(), 1.0f);
    p->UpdateScarf("scarf_red");
    p->UpdateHead("head_beanie");
    p->ResetPhuKien();
    EXPECT_EQ(d().scarfID, "");
    EXPECT_EQ(d().headItemID, "");
    p->SetLanguage(Language::Country::Vietnam);
    // The language is stored as a number, and a new profile starts with 0.
    EXPECT_NE(d().SaveToString().find("\"country\":1,"), std::string::npos);
}

// Only the reward and the purchase write the record; every other change waits in memory for the
// next write, which then takes all of them.
TEST_F(ProfileOps, OnlyTheRewardAndThePurchaseWriteTheRecord) {
    RunUntil(0.6);  // past the start-up's second profile check, which reads the store again
    ASSERT_FALSE(Stored().empty());
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps share one profile and build on each other. ResetPhuKien needs the scarf and head
    // item set before it, MissionReceived needs the quest added before it, and the second board is
    // what earns the achievement. Keep the order when adding a step.
    const std::vector<Step> steps{
        {"UpdateSound", [&] { p->UpdateSound(false); }},
        {"SetLanguage", [&] { p->SetLanguage(Language::Country::Vietnam); }},
        {"UpdateSurf", [&] { p->UpdateSurf("surf_gold_1"); }},
        {"UpdateScarf", [&] { p->UpdateScarf("scarf_red"); }},
        {"UpdateHead", [&] { p->UpdateHead("head_crown"); }},
        {"ResetPhuKien", [&] { p->ResetPhuKien(); }},
        {"UpdateGender", [&] { p->UpdateGender(0); }},
        {"UpdateUserName", [&] { p->UpdateUserName("Pingu"); }},
        {"UpdateDiamond", [&] { p->UpdateDiamond(500); }},
        {"AddItem", [&] { p->AddItem("surf_gold_1", false); }},
        {"AddItem, an achievement", [&] { p->AddItem("surf_gold_2", false); }},
        {"UpdateHighestPoint, an achievement", [&] { p->UpdateHighestPoint(1000); }},
        {"UpdateGamePlayed, an interstitial",
         [&] {
             p->UpdateGamePlayed();
             p->UpdateGamePlayed();
         }},
        {"CompleteBuyInApp", [&] { p->CompleteBuyInApp(); }},
        {"AddNewMission", [&] { p->AddNewMission("quest_daily", 0); }},
        {"MissionReceived", [&] { p->MissionReceived("quest_daily"); }},
    };
    for (const Step& step : steps) {
        const std::string before = d().SaveToString();
        const std::string stored = Stored();
        step.change();
        InputFrames(1);  // nor a frame later
        // Without this check a step that did nothing would pass the store comparison below.
        EXPECT_NE(d().SaveToString(), before) << step.name << " changed nothing";
        EXPECT_EQ(Stored(), stored) << step.name;
    }

    p->GetReward(ItemType::Gold, 10);
    EXPECT_EQ(Stored(), d().SaveToString());
    const auto read = ProfileData::CreateFromJson(Stored());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->user_Name, "Pingu");
    EXPECT_EQ(read->sound, 0);
    // The 100 diamonds of a new profile plus the 500 added by a step, neither of which had been
    // written before the reward.
    EXPECT_EQ(read->user_Diamond, 600);
    // Two boards, 1000 points, the in-app purchase and the daily quest. The two runs played are
    // too few for a mission.
    EXPECT_EQ(read->missions.size(), 4u);
}
