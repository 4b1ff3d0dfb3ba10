/*
 * Exercises the quit, warning and name dialogues and the achievement banner through their buttons
 * and their timing. A test first reaches the menu or starts a run, opens what it needs, then moves
 * game time forward to chosen moments of an animation and looks at the state there. Effects that
 * leave the dialogue are read from the log, the stored text or the profile.
 */
#include <string>

#include "app/user_profile.h"
#include "online/velo_gs.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "tests/run/run_fixture.h"
#include "ui/dialgoue_create_username.h"
#include "ui/dialog_quit_app.h"
#include "ui/dialog_warning.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_notification.h"
#include "ui/dialogue_string.h"

using platform::GameObject;

namespace {

class SmallDialoguesTest : public RunFixture {
protected:
    // Called by the tests rather than by a constructor, because the last test starts a run instead
    // of going to the menu.
    void ToMenu() {
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);
    }
    double Now() const { return world.Time().Time(); }
    DialogueManager& Dialogues() { return *DialogueManager::Instance(); }
    // Opens a dialogue by name and waits for its panel.
    template <class T>
    T& Open(const char* name) {
        Dialogues().DisplayDialogue(name, 1);
        RunUntil(Now() + 0.6);
        T* dialog = world.FindComponent<T>();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // With no banner the result is a height far off the screen, so the comparisons with 94 and -94
    // fail instead of a null pointer being read.
    float BannerY() {
        DialogueNotification* banner = DialogueNotification::Instance();
        return banner && banner->waringRect ? banner->waringRect->anchoredPosition.y : 1e9f;
    }
};

}  // namespace

TEST_F(SmallDialoguesTest, QuitStaysOnNoAndSavesAndQuitsOnYes) {
    ToMenu();
    BackKeyFrames();
    RunUntil(Now() + 0.6);
    auto* quit = world.FindComponent<DialogQuitApp>();
    ASSERT_NE(quit, nullptr);
    quit->btnCancel->Click();
    // A closing dialogue counts as enabled until its animation ends: still there after 0.25
    // seconds, gone after 0.55.
    RunUntil(Now() + 0.25);
    EXPECT_TRUE(Dialogues().CheckEnableDialogue(DialogueString::quitDlg));  // still shrinking
    RunUntil(Now() + 0.3);
    EXPECT_FALSE(Dialogues().CheckEnableDialogue(DialogueString::quitDlg));
    EXPECT_FALSE(world.QuitRequested());

    // The dialogue is opened a second time and the pointer found earlier is used again, so closing
    // must hide the object and not destroy it.
    BackKeyFrames();
    RunUntil(Now() + 0.6);
    // Changed only in memory, so finding 4321 in the stored text proves that quitting wrote the
    // profile.
    UserProfile::Instance()->datas.user_Gold = 4321;
    quit->btnOk->Click();
    EXPECT_TRUE(world.QuitRequested());
    world.Quit();  // what the application does next
    EXPECT_NE(Stored().find("\"user_Gold\":4321"), std::string::npos);
}

TEST_F(SmallDialoguesTest, TheWarningShowsItsMessageAndShrinksAwayOnOk) {
    ToMenu();
    auto& warning = Open<DialogWarning>(DialogueString::warning);
    warning.ShowContents("The server cannot be reached");
    EXPECT_EQ(warning.contents->Text(), "The server cannot be reached");
    warning.btnOk->Click();
    RunUntil(Now() + 0.25);
    EXPECT_TRUE(warning.Object().ActiveSelf());
    // A scale below 1 while the object is still active shows that the dialogue is shrinking and
    // was not simply switched off.
    EXPECT_LT(warning.child->GetTransform().localScale.x, 1);
    RunUntil(Now() + 0.3);
    EXPECT_FALSE(warning.Object().ActiveSelf());
}

TEST_F(SmallDialoguesTest, TheNameEntrySendsOnlyANameTheRuleTakes) {
    ToMenu();
    auto& entry = Open<DialgoueCreateUsername>(DialogueString::createusername);
    EXPECT_FALSE(entry.warningObj->ActiveSelf());
    platform::LogCapture log;
    // Three kinds of refusal: nothing, only spaces, and a name of 25 letters. The button must stay
    // usable after each, or the next click in the loop would test nothing.
    for (const char* refused : {"", "   ", "abcdefghijklmnopqrstuvwxy"}) {
        entry.txtUsername->SetText(refused);
        entry.btnSubmit->Click();
    }
    EXPECT_FALSE(log.Contains("AddUser"));
    EXPECT_TRUE(entry.warningObj->ActiveSelf());
    EXPECT_TRUE(entry.btnSubmit->IsInteractable());

    // Spaces at both ends are cut off while those between the words and the accented letters stay.
    // The trimmed name is also written back into the field.
    entry.txtUsername->SetText("  Chim cánh cụt  ");
    entry.btnSubmit->Click();
    EXPECT_TRUE(log.Contains("AddUser"));
    EXPECT_EQ(entry.txtUsername->Text(), "Chim cánh cụt");
    // A refusal from the server shows the warning and lets the player try again.
    entry.ShowWarning();
    EXPECT_TRUE(entry.warningObj->ActiveSelf());
    EXPECT_TRUE(entry.btnSubmit->IsInteractable());
}

TEST_F(SmallDialoguesTest, AnAchievementSlidesTheBannerInAndOutAndIsRecordedOnce) {
    ToMenu();
    Velo_GS* gs = Velo_GS::Instance();
    ASSERT_NE(gs, nullptr);
    EXPECT_TRUE(gs->CheckAuth());
    EXPECT_EQ(Velo_GS::FindUser({}, "anyone"), nullptr);
    // The banner rests at 94 and is fully shown at -94. Counted from the request, it slides in for
    // 1.5 seconds, stays until 3 and is back at 4.5; the checks stand slightly to the side of
    // those moments to allow for frame steps.
    EXPECT_FLOAT_EQ(BannerY(), 94);
    const double asked = Now();
    gs->CompleteAchievement("achievement_complete_3_games");
    // The repeat must neither add a second record nor lengthen the banner's stay, which the times
    // below would reveal.
    gs->CompleteAchievement("achievement_complete_3_games");
    RunUntil(asked + 0.75);
    EXPECT_LT(BannerY(), 94);
    EXPECT_GT(BannerY(), -94);
    RunUntil(asked + 1.5 + 0.02);
    EXPECT_FLOAT_EQ(BannerY(), -94);
    RunUntil(asked + 3 - 0.02);
    EXPECT_FLOAT_EQ(BannerY(), -94);
    RunUntil(asked + 4.5 + 0.05);
    EXPECT_FLOAT_EQ(BannerY(), 94);
    int records = 0;
    for (const MissionData& m : UserProfile::Instance()->datas.missions) {
        // The comparison adds 1 for a match and 0 otherwise, so two records of the same
        // achievement would give 2.
        records += m.id == "achievement_complete_3_games";
    }
    EXPECT_EQ(records, 1);
}

TEST_F(SmallDialoguesTest, AnAchievementDuringARunShowsTheBannerOverTheRun) {
    StartRun();
    RunTo(3);
    const double asked = Now();
    Velo_GS::Instance()->CompleteAchievement("achievement_reach_1000_points");
    // Just past the 1.5 second slide, when the banner should stand still at its shown height.
    RunUntil(asked + 1.6);
    EXPECT_FLOAT_EQ(BannerY(), -94);
    EXPECT_NE(UserProfile::Instance()->GetMissionData("achievement_reach_1000_points"), nullptr);
}
