#include <gtest/gtest.h>

#include <string>

#include "app/user_profile.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "results/dialog_continue_play.h"
#include "results/dialog_game_over.h"
#include "results/dialog_pause.h"
#include "tests/run/run_fixture.h"
#include "ui/dialogue_string.h"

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
        hud->StopCalculateDistance();
        hud->UpdateTopGamePlay(fish, gold);
        hud->distance = metres;
        DialogGameOver* tally = GameOverDialog();
        tally->fishChangeValue = fishChangeValue;
        game->GameOver();
        RunUntil(Now() + 2.1);
        return *tally;
    }
    DialogGameOver* GameOverDialog() {
        DialogueManager* d = DialogueManager::Instance();
        platform::GameObject* root = d->GetDialogueTransform(DialogueString::gameOverDlg);
        return root->GetComponent<DialogGameOver>();
    }
    static std::string Text(const platform::TextLabel* label) { return label->Text(); }
    int Gold() { return UserProfile::Instance()->datas.user_Gold; }
    int StoredGold() {
        const std::string s = Stored();
        const auto at = s.find("\"user_Gold\":");
        return at == std::string::npos ? -1 : std::stoi(s.substr(at + 12));
    }
};

// Gold 37, 12 fish and 845 m, with one or five fish to a gold.
struct TallyCase {
    int fishChangeValue, fromFish, total;
};

class TallyTest : public ResultsTest, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(TallyTest, CountsUpRecordsTheDistanceAndPaysOnceAndAtOnce) {
    const TallyCase c = GetParam();
    PlayCalmly();
    const int before = Gold();
    DialogGameOver& tally = GameOverWith(37, 12, 845, c.fishChangeValue);
    EXPECT_EQ(Text(tally.m_TxtHighScore), "845");
    EXPECT_EQ(Text(tally.m_TxtGold), "37");
    EXPECT_EQ(Text(tally.m_TxtFish), "12");
    EXPECT_EQ(Text(tally.m_TxtFToG), std::to_string(c.fromFish));
    EXPECT_EQ(Text(tally.m_TxtTotal), std::to_string(c.total));
    EXPECT_EQ(UserProfile::Instance()->datas.highestPoint, 845);

    // Home, then play again during the closing: one payout, written to the store at once, and
    // the way home is not turned into a new run.
    tally.btnHome->Click();
    EXPECT_FALSE(tally.btnPlayAgain->Click());
    EXPECT_FALSE(tally.btnDouble->Click());
    EXPECT_EQ(Gold(), before + c.total);
    EXPECT_EQ(StoredGold(), before + c.total);
    RunUntil(Now() + 4);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    auto* ads = world.GetSystem<platform::SimulatedAdNetwork>();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->VisibleBanner(), nullptr);
}

void PrintTo(const TallyCase& c, std::ostream* os) {
    *os << c.fishChangeValue << " fish a gold: " << c.fromFish << " gold from fish, total "
        << c.total;
}

INSTANTIATE_TEST_SUITE_P(FishToGold, TallyTest,
                         ::testing::Values(TallyCase{1, 12, 49}, TallyCase{5, 2, 39}),
                         [](const auto& info) {
                             return "FishAGold" + std::to_string(info.param.fishChangeValue);
                         });

TEST_F(ResultsTest, DoublingOnceShowsAndPaysTwiceTheTotal) {
    PlayCalmly();
    const int before = Gold();
    DialogGameOver& tally = GameOverWith(37, 12, 845);
    tally.DoubleGold();
    RunUntil(Now() + 0.6);
    EXPECT_EQ(Text(tally.m_TxtTotal), "98");
    tally.btnDouble->Click();  // the button hides itself
    EXPECT_FALSE(tally.btnDouble->Object().ActiveSelf());
    tally.btnPlayAgain->Click();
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
    RunUntil(Now() + 0.5 + 1.0 / 60);
    ASSERT_TRUE(DialogueOpen(DialogueString::continuePlay));
    DialogContinuePlay* offer = DialogContinuePlay::Instance();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->m_TxtCountDown->Text(), "5");
    const double opened = Now();
    RunUntil(opened + 4.9);
    EXPECT_FALSE(game->isDead);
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
    RunUntil(Now() + 1.5);
    const std::string shown = offer->m_TxtCountDown->Text();
    offer->btnContinue->Click();
    EXPECT_TRUE(game->viewVideoRevival);
    EXPECT_FALSE(offer->btnContinue->IsInteractable());
    EXPECT_FALSE(offer->tweenCountDown.Get() && offer->tweenCountDown->IsActive());
    RunUntil(Now() + 6);
    // Whatever the advertisement does, the count never runs out on its own.
    EXPECT_EQ(offer->m_TxtCountDown->Text(), shown);
}

TEST_F(ResultsTest, PauseResumesRestartsOrExitsWithoutPaying) {
    PlayCalmly();
    const int gold = Gold();
    const int played = UserProfile::Instance()->datas.gamePlayed;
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
    const int loads = world.SceneLoadCount();
    dialog->btnRestart->Click();
    RunUntil(Now() + 0.6);
    EXPECT_EQ(world.SceneLoadCount(), loads + 1);
    EXPECT_EQ(world.ActiveSceneIndex(), kRunScene);
    game = Game::Instance();
    EXPECT_FALSE(game->IsGamePaused());

    RunUntil(Now() + 3);
    dialog = pause();
    dialog->btnExit->Click();
    RunUntil(Now() + 4);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(UserProfile::Instance()->datas.gamePlayed, played);
}

}  // namespace
