/*
 * Ends runs in several ways and checks what the tally, the continue offer and the pause dialogue
 * show, pay and store. The shared fixture brings a calm run to three seconds, writes the counters
 * straight into the HUD, ends the run and lets the tally count up. Time moves on through RunUntil,
 * so the wait before a click or a check decides which state it meets: still counting, closing, or
 * already in the next scene. Payouts are compared with the gold held before the run ended, both in
 * the live profile and in the stored text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/user_profile.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "results/dialog_continue_play.h"
#include "results/dialog_game_over.h"
#include "results/dialog_pause.h"
#include "tests/run/run_fixture.h"
#include "tests/support/game_fonts.h"
#include "ui/dialogue_string.h"
#include "ui/language.h"

namespace {

class ResultsTest : public RunFixture {
protected:
    // Three seconds into a calm run: the penguin has flown in and the counters run.
    void PlayCalmly() {
        StartCalmRun();
        RunTo(3);
    }
    // The run ends with these counters on the HUD, and the tally has counted up.
    DialogGameOver& GameOverWith(int gold, int fish, int metres, int fishChangeValue = 1) {
        // Stopped first, so that the metres written below are still there when the tally reads
        // them.
        hud->StopCalculateDistance();
        // Fish come before gold here, the reverse of this helper's own parameters.
        hud->UpdateTopGamePlay(fish, gold);
        hud->distance = metres;
        DialogGameOver* tally = GameOverDialog();
        // Set before GameOver opens the tally, so that the count already uses this rate.
        tally->fishChangeValue = fishChangeValue;
        game->GameOver();
        // Long enough for the whole count: half a second in, the distance is still running, and by
        // 2.1 s the total and the record are settled.
        RunUntil(Now() + 2.1);
        return *tally;
    }
    DialogGameOver* GameOverDialog() {
        DialogueManager* d = DialogueManager::Instance();
        // Looked up by dialogue name, which also works before the tally has opened; GameOverWith
        // relies on that to set the rate first.
        platform::GameObject* root = d->GetDialogueTransform(DialogueString::gameOverDlg);
        return root->GetComponent<DialogGameOver>();
    }
    static std::string Text(const platform::TextLabel* label) { return label->Text(); }
    int Gold() { return UserProfile::Instance()->datas.user_Gold; }
    // Reads the gold from the stored text instead of the live profile, which shows that the payout
    // was really written. The key with its quotes and colon is 12 characters long, so the number
    // starts at `at + 12`, and stoi stops at the first character after the digits. Gives -1 when
    // the key is absent.
    int StoredGold() {
        const std::string s = Stored();
        const auto at = s.find("\"user_Gold\":");
        return at == std::string::npos ? -1 : std::stoi(s.substr(at + 12));
    }
};

// Gold 37, 12 fish and 845 m, with one or five fish to a gold.
struct TallyCase {
    // Fish change into whole gold and the remainder is dropped: at five to a gold, 12 fish give 2,
    // and 37 + 2 = 39; at one to a gold they give 12, and 37 + 12 = 49.
    int fishChangeValue, fromFish, total;
};

class TallyTest : public ResultsTest, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(TallyTest, CountsUpRecordsTheDistanceAndPaysOnceAndAtOnce) {
    const TallyCase c = GetParam();
    PlayCalmly();
    const int before = Gold();
    DialogGameOver& tally = GameOverWith(37, 12, 845, c.fishChangeValue);
    EXPECT_EQ(Text(tally.m_TxtHighScore), "845 m");
    EXPECT_EQ(Text(tally.m_TxtGold), "37");
    EXPECT_EQ(Text(tally.m_TxtFish), "12");
    EXPECT_EQ(Text(tally.m_TxtFToG), std::to_string(c.fromFish));
    EXPECT_EQ(Text(tally.m_TxtTotal), std::to_string(c.total));
    EXPECT_EQ(UserProfile::Instance()->datas.highestPoint, 845);

    // Home, then play again during the closing: one payout, written to the store at once, and
    // the way home is not turned into a new run.
    tally.btnHome->Click();
    // Click returns false when the button does not take it; once home is accepted, the other two
    // buttons must refuse.
    EXPECT_FALSE(tally.btnPlayAgain->Click());
    EXPECT_FALSE(tally.btnDouble->Click());
    // Checked with no time passed since the click, so a payout that waited for the closing
    // animation would fail here.
    EXPECT_EQ(Gold(), before + c.total);
    EXPECT_EQ(StoredGold(), before + c.total);
    RunUntil(Now() + 4);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    auto* ads = world.GetSystem<platform::SimulatedAdNetwork>();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->VisibleBanner(), nullptr);
}

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// TallyCase.
void PrintTo(const TallyCase& c, std::ostream* os) {
    *os << c.fishChangeValue << " fish a gold: " << c.fromFish << " gold from fish, total "
        << c.total;
}

INSTANTIATE_TEST_SUITE_P(FishToGold, TallyTest,
                         ::testing::Values(TallyCase{1, 12, 49}, TallyCase{5, 2, 39}),
                         [](const auto& info) {
                             return "FishAGold" + std::to_string(info.param.fishChangeValue);
                         });

// The best line shows the best before the run as the tally opens; a run that beats it moves the
// record there, with the new-best mark in the caption's place, once its distance has counted up.
struct BestCase {
    const char* name;
    // `best` is the larger of `before` and `metres`, and `isNew` needs a strictly longer run: 845
    // against 845 keeps the record and shows no mark.
    int before, metres;
    bool isNew;
    int best;
};

class BestLineTest : public ResultsTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestLineTest, ShowsTheBestAndMarksOnlyARunThatBeatsIt) {
    const BestCase c = GetParam();
    PlayCalmly();
    // Written before GameOver, as the tally compares the run with the record it finds on opening.
    UserProfile::Instance()->datas.highestPoint = c.before;
    hud->StopCalculateDistance();
    hud->distance = c.metres;
    DialogGameOver* tally = GameOverDialog();
    game->GameOver();
    RunUntil(Now() + 0.5);  // the distance is still counting
    EXPECT_EQ(Text(tally->m_TxtBest), std::to_string(c.before) + " m");
    EXPECT_FALSE(tally->m_NewBest->ActiveSelf());
    EXPECT_TRUE(tally->m_BestCaption->ActiveSelf());

    // Together with the half second above this makes 2.1 s, the full count.
    RunUntil(Now() + 1.6);
    EXPECT_EQ(Text(tally->m_TxtHighScore), std::to_string(c.metres) + " m");
    EXPECT_EQ(Text(tally->m_TxtBest), std::to_string(c.best) + " m");
    EXPECT_EQ(tally->m_NewBest->ActiveSelf(), c.isNew);
    EXPECT_EQ(tally->m_BestCaption->ActiveSelf(), !c.isNew);
    EXPECT_EQ(UserProfile::Instance()->datas.highestPoint, c.best);

    // Opened again on a shorter run, the tally shows the record and no mark.
    DialogueManager* dialogues = DialogueManager::Instance();
    // 0 closes a dialogue and 1 opens it; the closing gets 0.6 s to finish before the tally is
    // opened again.
    dialogues->DisplayDialogue(*tally->child, 0);
    RunUntil(Now() + 0.6);
    // Shorter than the record in every case, so a mark left over from the first opening would show
    // up below.
    hud->distance = 10;
    dialogues->DisplayDialogue(DialogueString::gameOverDlg, 1);
    RunUntil(Now() + 2.1);
    EXPECT_EQ(Text(tally->m_TxtHighScore), "10 m");
    EXPECT_EQ(Text(tally->m_TxtBest), std::to_string(c.best) + " m");
    EXPECT_FALSE(tally->m_NewBest->ActiveSelf());
    EXPECT_TRUE(tally->m_BestCaption->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Runs, BestLineTest,
                         ::testing::Values(BestCase{"FirstRun", 0, 845, true, 845},
                                           BestCase{"Beaten", 600, 845, true, 845},
                                           BestCase{"Equalled", 845, 845, false, 845},
                                           BestCase{"Short", 1200, 845, false, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every line of the tally has its icon, and its caption, its number (a long distance with its
// unit) and the new-best mark each fit their own place, apart from one another, in either language.
class TallyLayoutTest : public ResultsTest,
                        public ::testing::WithParamInterface<Language::Country> {
protected:
    testsupport::GameFonts fonts{world};
};

TEST_P(TallyLayoutTest, EveryLineHasItsIconAndItsTextsFitApart) {
    PlayCalmly();
    // Chosen before the tally opens, so that its texts appear in this language.
    UserProfile::Instance()->datas.country = GetParam();
    // Wide numbers test the fit, and 99999 m also beats the record, which brings up the new-best
    // mark.
    DialogGameOver& tally = GameOverWith(99, 99, 99999);
    // The loop below skips inactive objects, so without this check a hidden mark would pass
    // unmeasured.
    ASSERT_TRUE(tally.m_NewBest->ActiveSelf());
    const std::filesystem::path sprites =
        std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets/sprites";
    auto rect = [](const platform::GameObject& o) {
        return o.GetComponent<platform::RectTransform>()->ScreenRect();
    };
    for (const char* line : {"distance", "best", "gold", "fish", "fishToGold", "total"}) {
        SCOPED_TRACE(line);
        const platform::Transform* row = tally.child->GetTransform().Find(line);
        ASSERT_NE(row, nullptr);
        const platform::Transform* icon = row->Find("icon");
        ASSERT_NE(icon, nullptr);
        const auto* image = icon->Object().GetComponent<platform::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(std::filesystem::exists(sprites / (image->sprite + ".svg"))) << image->sprite;

        const auto* number = row->Find("txtValue")->Object().GetComponent<platform::TextLabel>();
        fonts.ExpectFits(*number);
        for (const char* left : {"txtCaption", "newBest"}) {
            const platform::Transform* t = row->Find(left);
            // A row need not have both, and the mark takes the caption's place when shown, so only
            // what is visible is measured.
            if (!t || !t->Object().ActiveSelf()) continue;
            const platform::UIRect a = rect(t->Object());
            // The left text may reach at most half a unit past the number's left edge.
            EXPECT_LE(a.x + a.width, rect(number->Object()).x + 0.5f) << left;
            fonts.ExpectFits(*t->Object().GetComponentInChildren<platform::TextLabel>());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TallyLayoutTest,
                         ::testing::Values(Language::Country::England, Language::Country::Vietnam),
                         [](const auto& info) {
                             return info.param == Language::Country::England ? "English"
                                                                             : "Vietnamese";
                         });

TEST_F(ResultsTest, DoublingOnceShowsAndPaysTwiceTheTotal) {
    PlayCalmly();
    const int before = Gold();
    DialogGameOver& tally = GameOverWith(37, 12, 845);
    // Called directly, so the doubling is tested without an advertisement: 37 + 12 = 49 becomes
    // 98.
    tally.DoubleGold();
    RunUntil(Now() + 0.6);
    EXPECT_EQ(Text(tally.m_TxtTotal), "98");
    tally.btnDouble->Click();  // the button hides itself
    EXPECT_FALSE(tally.btnDouble->Object().ActiveSelf());
    tally.btnPlayAgain->Click();
    // The doubled total replaces the single one; paying both would add 147.
    EXPECT_EQ(Gold(), before + 98);
    EXPECT_EQ(StoredGold(), before + 98);
    RunUntil(Now() + 0.1);
    EXPECT_EQ(world.ActiveSceneIndex(), kRunScene);
    EXPECT_EQ(GamePlay::Instance()->m_TxtDistance->Text(), "0 m");
}

TEST_F(ResultsTest, AnEmptyRunCountsToZero) {
    PlayCalmly();
    DialogGameOver& tally = GameOverWith(0, 0, 0);
    EXPECT_EQ(Text(tally.m_TxtTotal), "0");
    EXPECT_EQ(tally.m_Total, 0);
}

TEST_F(ResultsTest, TheCountdownEndsTheRunAndContinueStopsIt) {
    PlayCalmly();
    game->EndGame();
    // The offer opens half a second after the hit; one more frame at 60 per second lets it appear.
    RunUntil(Now() + 0.5 + 1.0 / 60);
    ASSERT_TRUE(DialogueOpen(DialogueString::continuePlay));
    DialogContinuePlay* offer = DialogContinuePlay::Instance();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->m_TxtCountDown->Text(), "5");
    const double opened = Now();
    RunUntil(opened + 4.9);
    EXPECT_FALSE(game->isDead);
    // Begun just before the countdown ends, so only messages from that moment on are captured.
    platform::LogCapture log;
    RunUntil(opened + 5.05);
    EXPECT_TRUE(game->isDead);
    EXPECT_TRUE(DialogueOpen(DialogueString::gameOverDlg));
    RunUntil(Now() + 0.2);  // the test network opens the interstitial on a later frame
    EXPECT_TRUE(log.Contains("HandleInterstitialOpened event received"));
}

TEST_F(ResultsTest, ContinueAsksForTheRevivalAndFreezesTheCount) {
    PlayCalmly();
    game->EndGame();
    RunUntil(Now() + 0.5 + 1.0 / 60);
    DialogContinuePlay* offer = DialogContinuePlay::Instance();
    // Lets the countdown run for a while, so the text kept below is taken in the middle of it.
    RunUntil(Now() + 1.5);
    const std::string shown = offer->m_TxtCountDown->Text();
    offer->btnContinue->Click();
    EXPECT_TRUE(game->viewVideoRevival);
    EXPECT_FALSE(offer->btnContinue->IsInteractable());
    // Stopped means either that the tween is gone or that it is no longer active.
    EXPECT_FALSE(offer->tweenCountDown.Get() && offer->tweenCountDown->IsActive());
    // Longer than the whole five-second countdown, so one that was still running would have ended
    // by now.
    RunUntil(Now() + 6);
    // Whatever the advertisement does, the count never runs out on its own.
    EXPECT_EQ(offer->m_TxtCountDown->Text(), shown);
}

TEST_F(ResultsTest, PauseResumesRestartsOrExitsWithoutPaying) {
    PlayCalmly();
    const int gold = Gold();
    const int played = UserProfile::Instance()->datas.gamePlayed;
    // Gives the dialogue 0.6 s to open before handing it back, so its buttons can be clicked
    // straight away.
    auto pause = [&] {
        hud->btnPause->Click();
        RunUntil(Now() + 0.6);
        platform::GameObject* root =
            DialogueManager::Instance()->GetDialogueTransform(DialogueString::pauseGame);
        return root->GetComponent<DialogPause>();
    };

    DialogPause* dialog = pause();
    ASSERT_TRUE(game->IsGamePaused());
    const int frozen = hud->distance;
    dialog->btnResume->Click();
    EXPECT_FALSE(dialog->btnExit->IsInteractable());  // one button, once
    EXPECT_FALSE(game->IsGamePaused());
    RunUntil(Now() + 0.6);
    EXPECT_GT(hud->distance, frozen);
    EXPECT_FALSE(DialogueOpen(DialogueString::pauseGame));

    dialog = pause();
    EXPECT_TRUE(dialog->btnRestart->IsInteractable());  // active again after the resume
    // A restart comes back to the same scene index, so only the load count can show that the scene
    // was loaded again.
    const int loads = world.SceneLoadCount();
    dialog->btnRestart->Click();
    RunUntil(Now() + 0.6);
    EXPECT_EQ(world.SceneLoadCount(), loads + 1);
    EXPECT_EQ(world.ActiveSceneIndex(), kRunScene);
    // The restart loads the scene anew, so the game is fetched again instead of using the one from
    // the earlier run.
    game = Game::Instance();
    EXPECT_FALSE(game->IsGamePaused());

    RunUntil(Now() + 3);
    dialog = pause();
    dialog->btnExit->Click();
    RunUntil(Now() + 4);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    // Two runs were abandoned, one by restart and one by exit; neither may pay gold or count as
    // played.
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(UserProfile::Instance()->datas.gamePlayed, played);
}

}  // namespace
