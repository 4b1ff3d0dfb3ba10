/*
 * Checks the profile record at two levels: as JSON text on its own, then as the entry "skull" in
 * the fixture's store once the game has started. The store tests write that entry before calling
 * Start, because starting the scene is what reads it, and afterwards inspect both the live record
 * and the stored text.
 */
#include "app/profile_data.h"

#include <gtest/gtest.h>

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "tests/app/game_fixture.h"

TEST(ProfileDataText, KeysInOrderWithoutWhiteSpaceAndExactLongVersion) {
    ProfileData record;
    // This is 2^53 + 1, the first whole number a double cannot hold. If the JSON code passed it
    // through a double it would come back as 9007199254740992.
    record.versionCode = 9007199254740993;
    record.itemsInBag = {"surf_default", "surf_gold_2"};
    record.missions = {{"achievement_reach_2_surfs", 1}};
    const std::string text = record.SaveToString();
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
    const char* keys[] = {"saved",        "merged",     "versionCode",  "user_Name",  "user_Gold",
                          "user_Diamond", "sound",      "surfID",       "scarfID",    "headItemID",
                          "gender",       "gamePlayed", "highestPoint", "surfBought", "country",
                          "itemsInBag",   "timer",      "missions"};
    size_t at = 0;
    for (const char* key : keys) {
        // Each search starts at the previous hit, so a key written too early is not found and is
        // reported as out of order.
        const size_t found = text.find("\"" + std::string(key) + "\":", at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
        at = found;
    }
    auto back = ProfileData::CreateFromJson(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->versionCode, 9007199254740993);
    // Saving the reloaded record must give identical text, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(back->SaveToString(), text);
}

TEST(ProfileDataText, PartialAndUnknownKeysAndWrongTypesKeepDefaults) {
    platform::LogCapture log;
    auto partial = ProfileData::CreateFromJson(R"({"user_Name":"Pingu","future_key":[1,2]})");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->user_Name, "Pingu");
    EXPECT_EQ(partial->user_Gold, 1000);
    EXPECT_EQ(partial->user_Diamond, 100);
    EXPECT_EQ(partial->sound, 1);
    EXPECT_EQ(partial->gender, 1);
    EXPECT_EQ(partial->surfID, "surf_default");
    EXPECT_TRUE(partial->itemsInBag.empty());

    // A wrong type costs only its own field; the valid one after it is still read.
    auto odd = ProfileData::CreateFromJson(R"({"user_Gold":"lots","user_Diamond":7})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->user_Gold, 1000);
    EXPECT_EQ(odd->user_Diamond, 7);

    // "42", "[1,2]" and "null" are valid JSON but not objects, so they must fail just like broken
    // text.
    for (const char* bad : {"", "not json", "[1,2]", "42", "{\"user_Gold\":", "null"}) {
        std::string error;
        EXPECT_FALSE(ProfileData::CreateFromJson(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

namespace {

class ProfileStoreTest : public GameFixture {
protected:
    // The scene load and one frame come first, since the instance is dereferenced without a null
    // check.
    UserProfile& Start() {
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(1.0 / 60);
        return *UserProfile::Instance();
    }
};

}  // namespace

TEST_F(ProfileStoreTest, LoadedRecordResetsTheChestHoursAndDropsSavedAndMerged) {
    store->SetString("skull",
                     R"({"saved":true,"merged":true,"versionCode":5,"user_Gold":77,)"
                     R"("timer":{"timeRemaining":1,"day":3,"hour":4,"minute":5,"second":6},)"
                     R"("itemsInBag":["surf_default","surf_gold_1"],)"
                     R"("missions":[{"id":"achievement_complete_3_games","received":1}]})");
    UserProfile& profile = Start();
    const ProfileData& d = profile.datas;
    EXPECT_FALSE(d.saved);
    EXPECT_FALSE(d.merged);
    EXPECT_EQ(d.versionCode, 5);
    EXPECT_EQ(d.user_Gold, 77);
    // Stored as 1 but expected as 4, while day and second keep their stored values.
    EXPECT_EQ(d.timer.timeRemaining, 4);
    EXPECT_EQ(d.timer.day, 3);
    EXPECT_EQ(d.timer.second, 6);
    EXPECT_EQ(d.itemsInBag, (std::vector<std::string>{"surf_default", "surf_gold_1"}));
    ASSERT_EQ(d.missions.size(), 1u);
    EXPECT_EQ(d.missions[0].received, 1);
}

TEST_F(ProfileStoreTest, UnreadableStoredTextIsKeptAsideAndANewProfileStarts) {
    const std::string broken = "{\"user_Gold\":52000,\"itemsInBag\":[\"surf_gol";  // torn write
    store->SetString("skull", broken);
    platform::LogCapture log;
    UserProfile& profile = Start();
    EXPECT_EQ(profile.datas.user_Gold, 1000);
    // The key holds the clock's ticks, so this works only while the clock still reads what it read
    // when the backup was made.
    const std::string backupKey = "skull_unreadable_" + std::to_string(clock.NowTicks());
    EXPECT_EQ(Stored(backupKey), broken);
    EXPECT_TRUE(log.Contains(backupKey));
    // The fresh profile has already taken the main key, so the broken text now survives only in
    // the backup.
    EXPECT_NE(Stored().find("\"saved\":true"), std::string::npos);
    // The second check reads the new profile, and the backup stays.
    RunUntil(0.5);
    EXPECT_EQ(Stored(backupKey), broken);
}

TEST_F(ProfileStoreTest, VersionCodeCountsOnceARun) {
    UserProfile& profile = Start();
    for (int i = 0; i < 3; ++i) profile.UpdateVersionCode();
    EXPECT_EQ(profile.datas.versionCode, 1);
    // The comma keeps a longer number such as 10 from matching.
    EXPECT_NE(Stored().find("\"versionCode\":1,"), std::string::npos);

    // A restart: the check reads the record back with merged false again.
    profile.CheckSaved();
    profile.UpdateVersionCode();
    profile.UpdateVersionCode();
    // Two more calls after the check add just one, from 1 to 2.
    EXPECT_EQ(profile.datas.versionCode, 2);
}
