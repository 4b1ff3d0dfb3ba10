/*
 * Plays the game from start-up to the quest screen and checks how mission records become rows,
 * payments and counter text. The steps build on each other: Start stores an optional profile and
 * loads the first scene, ToMainMenu waits for the menu, and OpenQuest taps through to the screen,
 * each leaving a pointer in the fixture for the next. Claims are checked in the live profile and
 * again in the record read back from the store. The later tests cover leaving the screen and
 * whether its texts fit in both languages.
 */
#include "missions/quest.h"

#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/mission_data.h"
#include "app/profile_data.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "missions/mission.h"
#include "missions/mission_table.h"
#include "platform/scene/game_object.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "tests/app/game_fixture.h"
#include "tests/support/game_fonts.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

using platform::GameObject;

namespace {

// Spelled as the rows spell them, since Row() compares ids exactly; a stored record may use other
// capitals.
constexpr const char* kThreeGames = "achievement_complete_3_games";    // 100 gold
constexpr const char* kFarDistance = "achievement_reach_3000_points";  // 25 diamonds
constexpr const char* kTwoSurfs = "achievement_reach_2_surfs";

// What a row makes of its record: a received value of 0 is Ready and 1 is Received, while no
// record or another value leaves it NotComplete.
enum class RowState { NotComplete, Ready, Received };

const char* Name(RowState s) {
    switch (s) {
        case RowState::NotComplete:
            return "NotComplete";
        case RowState::Ready:
            return "Ready";
        case RowState::Received:
            return "Received";
    }
    return "";
}

// The game from start-up to the quest screen, played through taps on its buttons.
class QuestTest : public GameFixture {
protected:
    // `stored` is the profile record found in the store at start-up, when given.
    void Start(const ProfileData* stored = nullptr) {
        // Has to be written before the scene loads, because the profile is looked for during
        // start-up.
        if (stored) store->SetString("skull", stored->SaveToString());
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        world.LoadSceneNow(kStartupScene);
        RunUntil(2.0);
        profile = UserProfile::Instance();
        ASSERT_NE(profile, nullptr);
    }
    void ToMainMenu() {
        RunUntil(5.0);
        ASSERT_EQ(Current(), Screens::main);
        menu = MainMenu::Instance();
        ASSERT_NE(menu, nullptr);
    }
    void OpenQuest() {
        // Waits 40 frames instead of the default 6, so the checks below see the screen after the
        // change has run.
        Tap(*menu->btnQuest, 40);
        ASSERT_EQ(Current(), Screens::quest);
        quest = Quest::Instance();
        ASSERT_NE(quest, nullptr);
    }
    // Needs an earlier OpenQuest in the same test, which sets the quest pointer used here.
    void LeaveQuest() {
        Tap(*quest->backBtton, 40);
        ASSERT_EQ(Current(), Screens::main);
    }
    // A stored profile holding these records.
    static ProfileData WithRecords(const std::vector<MissionData>& records) {
        ProfileData record;
        record.user_Name = "Pingu";
        record.itemsInBag = {"surf_default"};
        record.missions = records;
        return record;
    }
    // Gives an empty name when there is no target screen, so a comparison fails with a message
    // instead of following a null pointer.
    std::string Current() {
        GameObject* t = UIsManager::Instance()->targetScreen.Get();
        return t ? t->Name() : "";
    }
    // Sends a press and a release to the centre of the object's rectangle as it lies on screen
    // now. The input goes to a place, not to the button, so something covering the button can take
    // the tap. Pass 0 for framesAfter to check what the release itself has done.
    void Tap(const GameObject& object, int framesAfter = 6) {
        const platform::Vector2 at =
            object.GetComponent<platform::RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
        InputFrames(framesAfter);
    }
    void Tap(const platform::Component& c, int framesAfter = 6) { Tap(c.Object(), framesAfter); }
    Mission& Row(const std::string& id) {
        for (Mission* row : quest->listMissions) {
            if (row->id == id) return *row;
        }
        ADD_FAILURE() << "no row " << id;
        // A reference has to be returned even after the failure is recorded, so the first row
        // stands in; this relies on the list not being empty.
        return *quest->listMissions.front();
    }
    // The state a row shows, checked for being one of the three whole looks.
    static std::optional<RowState> Shown(const Mission& row) {
        const bool reward = row.rewardQuest->ActiveSelf();
        const bool stamp = row.textRecieve->ActiveSelf();
        const bool claim = row.rewardButton->IsInteractable();
        const std::string& look = row.imgRow->sprite;
        // All four parts must agree. The reward is hidden only once taken, and the locked and
        // ready looks differ just in the claim button and the sprite; a stamped row with a live
        // button, for instance, matches none of the three and gives no state.
        if (reward && !stamp && !claim && look == "quest_row_locked") return RowState::NotComplete;
        if (reward && !stamp && claim && look == "quest_row_ready") return RowState::Ready;
        if (!reward && stamp && !claim && look == "quest_row_done") return RowState::Received;
        return std::nullopt;
    }
    static void ExpectState(const Mission& row, RowState expected) {
        const std::optional<RowState> shown = Shown(row);
        // The value is read on the next line, so a row with a mixed look must stop the helper
        // here.
        ASSERT_TRUE(shown.has_value()) << row.id << " shows a mix of states";
        EXPECT_STREQ(Name(*shown), Name(expected)) << row.id;
    }
    // The record as a restart would read it.
    ProfileData StoredProfile() const {
        // Reads the stored text rather than profile->datas, so a payment made only in memory would
        // show up as a difference.
        auto read = ProfileData::CreateFromJson(Stored());
        EXPECT_TRUE(read.has_value());
        return read.value_or(ProfileData{});
    }
    // A running count, so tests compare it before and after an action.
    int Sounds() const { return SoundManager::Instance()->source->OneShotCount(); }

    // Set by Start, ToMainMenu and OpenQuest in that order. Those helpers use ASSERT macros, which
    // need a void function, so they hand their results on through these members.
    UserProfile* profile = nullptr;
    MainMenu* menu = nullptr;
    Quest* quest = nullptr;
};

// How a row shows the profile's record for its mission.
struct RecordCase {
    const char* name;
    std::optional<int> received;  // none: no record
    RowState expected;
};

class QuestRecordTest : public QuestTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(QuestRecordTest, TheRowFollowsItsRecordAndTheOthersStayLocked) {
    const RecordCase& c = GetParam();
    std::vector<MissionData> records;
    if (c.received) records.emplace_back(kTwoSurfs, *c.received);
    const ProfileData stored = WithRecords(records);
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    ExpectState(Row(kTwoSurfs), c.expected);
    for (const Mission* row : quest->listMissions) {
        if (row->id != kTwoSurfs) ExpectState(*row, RowState::NotComplete);
    }
    // The counter follows the records, not the claims: a record with received 2 leaves its row
    // locked and still counts as 1.
    EXPECT_EQ(quest->txMissionCounter->Text(), c.received ? "1" : "0");
    EXPECT_EQ(quest->txtTotalMission->Text(), "/ 8");
    const int gold = profile->datas.user_Gold;
    // A locked or taken row's button does not pay.
    if (c.expected != RowState::Ready) {
        Tap(*Row(kTwoSurfs).rewardButton);
        EXPECT_EQ(profile->datas.user_Gold, gold);
    }
}

// The values 2 and -1 lie just outside the two with a meaning, and their rows must look the same
// as one with no record.
INSTANTIATE_TEST_SUITE_P(States, QuestRecordTest,
                         ::testing::Values(RecordCase{"NoRecord", std::nullopt,
                                                      RowState::NotComplete},
                                           RecordCase{"Waiting", 0, RowState::Ready},
                                           RecordCase{"Taken", 1, RowState::Received},
                                           RecordCase{"Two", 2, RowState::NotComplete},
                                           RecordCase{"MinusOne", -1, RowState::NotComplete}),
                         [](const auto& info) { return std::string(info.param.name); });

// However the record spells the id, the claim pays the row's reward once, marks that record
// taken in the store at once, and the row stays taken on every later visit.
class QuestClaimTest : public QuestTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuestClaimTest, PaysOnceAndTheStoreShowsTheMissionTaken) {
    const ProfileData stored = WithRecords({MissionData(GetParam(), 0)});
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    // The row is found by its own spelling, whichever spelling the record uses, so reaching Ready
    // already proves that matching ignores case.
    Mission& row = Row(kThreeGames);
    ExpectState(row, RowState::Ready);
    const int gold = profile->datas.user_Gold;
    const int diamonds = profile->datas.user_Diamond;

    // No frames follow the release, so the payment, the row's new look and the save must all be
    // done by the checks below.
    Tap(*row.rewardButton, 0);
    EXPECT_EQ(profile->datas.user_Gold, gold + 100);
    EXPECT_EQ(profile->datas.user_Diamond, diamonds);
    ExpectState(row, RowState::Received);
    const ProfileData saved = StoredProfile();
    EXPECT_EQ(saved.user_Gold, gold + 100);
    // Still one record, under the id it was stored with: the claim updates the record that matched
    // and doesn't add a second in the row's spelling.
    ASSERT_EQ(saved.missions.size(), 1u);
    EXPECT_EQ(saved.missions[0].id, GetParam());
    EXPECT_EQ(saved.missions[0].received, 1);

    for (int visit = 0; visit < 2; ++visit) {
        LeaveQuest();
        OpenQuest();
        ExpectState(Row(kThreeGames), RowState::Received);
        Tap(*Row(kThreeGames).rewardButton);
        // Calls the claim directly, past the disabled button, so GetReward itself has to refuse a
        // mission already taken.
        Row(kThreeGames).GetReward();
    }
    EXPECT_EQ(profile->datas.user_Gold, gold + 100);
    EXPECT_EQ(StoredProfile().user_Gold, gold + 100);
    EXPECT_EQ(quest->txMissionCounter->Text(), "1");
}

INSTANTIATE_TEST_SUITE_P(IdSpellings, QuestClaimTest,
                         ::testing::Values(kThreeGames, "ACHIEVEMENT_COMPLETE_3_GAMES",
                                           "Achievement_Complete_3_Games"));

TEST_F(QuestTest, TwoTapsAndACallInOneFramePayOnce) {
    const ProfileData stored = WithRecords({MissionData(kFarDistance, 0)});
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    Mission& row = Row(kFarDistance);
    const int diamonds = profile->datas.user_Diamond;
    const platform::Vector2 at =
        row.rewardButton->Object().GetComponent<platform::RectTransform>()->ScreenRect().Center();
    // Queues two whole taps before a single frame runs, which Tap can't do because it runs frames
    // of its own. The button gets no frame between them in which to be switched off, and the
    // direct call afterwards makes a third try; the total must be 25 diamonds, not 50 or 75.
    input->BeginFrame();
    for (int tap = 0; tap < 2; ++tap) {
        testsupport::MouseEvent(*input, SDL_MOUSEBUTTONDOWN, at.x, at.y);
        testsupport::MouseEvent(*input, SDL_MOUSEBUTTONUP, at.x, at.y);
    }
    world.RunFrame(1.0 / 60);
    row.GetReward();
    InputFrames(2);
    EXPECT_EQ(profile->datas.user_Diamond, diamonds + 25);
    EXPECT_EQ(StoredProfile().user_Diamond, diamonds + 25);
    ExpectState(row, RowState::Received);
}

TEST_F(QuestTest, ARowPayingNeitherGoldNorDiamondsMarksItsMissionTakenAndPaysNothing) {
    const ProfileData stored = WithRecords({MissionData(kTwoSurfs, 0)});
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    Mission& row = Row(kTwoSurfs);
    // Changed on the live row because the mission file loader leaves out entries of type "Items",
    // so no file could supply such a row.
    row.type = ItemType::Items;
    const int gold = profile->datas.user_Gold;
    const int diamonds = profile->datas.user_Diamond;
    Tap(*row.rewardButton);
    EXPECT_EQ(profile->datas.user_Gold, gold);
    EXPECT_EQ(profile->datas.user_Diamond, diamonds);
    ExpectState(row, RowState::Received);
    EXPECT_EQ(StoredProfile().missions.at(0).received, 1);
}

TEST_F(QuestTest, TheCounterCountsEveryRecordAndTheTotalEveryRow) {
    // Four records but only two rows concerned: one id has no row, and the last repeats the first
    // in capitals. The counter still shows 4, and the repeat's 0 must not turn the taken row back
    // to Ready.
    const ProfileData stored = WithRecords({MissionData(kTwoSurfs, 1), MissionData(kThreeGames, 0),
                                            MissionData("achievement_no_row", 0),
                                            MissionData("ACHIEVEMENT_REACH_2_SURFS", 0)});
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    EXPECT_EQ(quest->txMissionCounter->Text(), "4");
    EXPECT_EQ(quest->txtTotalMission->Text(), "/ 8");
    EXPECT_EQ(quest->listMissions.size(), MissionTable::Of(world).rows.size());
    // The first record that matches decides.
    ExpectState(Row(kTwoSurfs), RowState::Received);
    // A record unlocked while away counts at the next visit.
    LeaveQuest();
    // Added while the quest screen is closed, so the new count of 5 and the Ready row depend on
    // the screen reading the records again when it opens.
    profile->AddNewMission(kFarDistance, 0);
    OpenQuest();
    EXPECT_EQ(quest->txMissionCounter->Text(), "5");
    ExpectState(Row(kFarDistance), RowState::Ready);
}

// The shipped rows name the ids the game records: each goal reached through the profile's own
// operations unlocks its row, and nothing else.
TEST_F(QuestTest, EveryGoalTheGameRecordsUnlocksItsRow) {
    Start();
    ToMainMenu();
    // Together, 50 games, scores of 1000 and 3000, five boards and an in-app purchase must leave
    // exactly eight records.
    for (int i = 0; i < 50; ++i) profile->UpdateGamePlayed();
    profile->UpdateHighestPoint(1000);
    profile->UpdateHighestPoint(3000);
    for (int n = 1; n <= 5; ++n) profile->AddItem("surf_gold_" + std::to_string(n), false);
    profile->CompleteBuyInApp();
    ASSERT_EQ(profile->datas.missions.size(), 8u);
    // The advertisements after the games may cover the menu: the screen is asked for directly.
    UIsManager::Instance()->DisplayScreen(Screens::quest);
    InputFrames(40);
    quest = Quest::Instance();
    ASSERT_NE(quest, nullptr);
    ASSERT_EQ(quest->listMissions.size(), 8u);
    // With eight records and eight rows, every row being Ready means no record was spent on an id
    // without a row.
    for (const Mission* row : quest->listMissions) ExpectState(*row, RowState::Ready);
    EXPECT_EQ(quest->txMissionCounter->Text(), "8");
}

enum class Leave { BackButton, BackKey };

class LeaveQuestTest : public QuestTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeaveQuestTest, ReturnsToTheMainMenuWithEveryButtonUsable) {
    input->SetOutputSize(1920, 1080);  // wide: the hidden panel must rest out of sight
    Start();
    ToMainMenu();
    OpenQuest();
    EXPECT_EQ(quest->rectTran->anchoredPosition, (platform::Vector2{0, 0}));
    const int sounds = Sounds();
    if (GetParam() == Leave::BackButton) {
        // No frames follow, so the sound count below is taken before the screen has finished
        // changing.
        Tap(*quest->backBtton, 0);
    } else {
        BackKeyFrames();
    }
    EXPECT_EQ(Sounds(), sounds + 1);
    InputFrames(40);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_FALSE(quest->Object().ActiveSelf());
    const platform::Canvas* canvas = quest->rectTran->GetCanvas();
    // Measured from the centre, this puts the panel's left edge at or past the canvas's right
    // edge. With a canvas 1000 wide and a panel 600 wide the limit is 800, and the left edge is
    // then at 800 - 300 = 500, half the canvas's width.
    EXPECT_GE(quest->rectTran->anchoredPosition.x,
              (canvas->Size().x + quest->rectTran->Size().x) / 2);
    // One press of the back key must only close the quest screen, and not also reach the main menu
    // as a request to quit.
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::quitDlg));
    TopBar* bar = TopBar::Instance();
    for (const platform::Button* b :
         {menu->btnGo, menu->btnShop, menu->btnQuest, menu->btnRank, menu->btnBag, bar->btnSettings,
          bar->btnShopGold, bar->btnShopDiamond}) {
        EXPECT_TRUE(b->IsInteractable()) << b->Object().Name();
    }
    // Opens the screen a second time to show that leaving didn't keep its back button disabled.
    OpenQuest();
    EXPECT_TRUE(quest->backBtton->IsInteractable());
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveQuestTest, ::testing::Values(Leave::BackButton, Leave::BackKey),
                         [](const auto& info) {
                             return info.param == Leave::BackButton ? "BackButton" : "BackKey";
                         });

// Every label of the screen measured in the game's own faces, at the sizes a small and a large
// screen draw them: the text and its outline stay inside the label's box.
class QuestTextTest : public QuestTest, public ::testing::WithParamInterface<Language::Country> {
protected:
    // Belongs to the derived class, so it is built after the world it is given and destroyed
    // before it.
    testsupport::GameFonts fonts{world};
};

TEST_P(QuestTextTest, EveryLabelFitsItsBox) {
    // Two-digit counts, the widest the counter shows.
    std::vector<MissionData> records;
    // The ids achievement_0 to achievement_11 match no row but still count, so the counter shows
    // 12 while every row stays locked and keeps its reward in view.
    for (int i = 0; i < 12; ++i) records.emplace_back("achievement_" + std::to_string(i), 0);
    ProfileData stored = WithRecords(records);
    // Stored before start-up, so the game comes up in the language under test instead of switching
    // later.
    stored.country = GetParam();
    Start(&stored);
    ToMainMenu();
    OpenQuest();
    // Every row shows its reward and its claim caption.
    int measured = 0;
    for (const auto* label : world.FindComponents<platform::TextLabel>()) {
        if (label->Object().Path().find("/Quest/") == std::string::npos || label->Text().empty())
            continue;
        fonts.ExpectFits(*label);
        ++measured;
    }
    // The title, the two counter labels, and each row's title, amount and claim caption.
    EXPECT_EQ(measured, 3 + 3 * 8);
}

INSTANTIATE_TEST_SUITE_P(Languages, QuestTextTest,
                         ::testing::Values(Language::Country::England, Language::Country::Vietnam),
                         [](const auto& info) {
                             return info.param == Language::Country::England ? "English"
                                                                             : "Vietnamese";
                         });

}  // namespace
