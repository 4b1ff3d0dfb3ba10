// The end of a run through every path a player, the advertising network or the hazards can take
// it: each run is counted once and pays once, and the back key means one thing in each state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/user_profile.h"
#include "monetisation/velo_admob.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "results/dialog_continue_play.h"
#include "results/dialog_game_over.h"
#include "results/dialog_pause.h"
#include "tests/run/run_fixture.h"
#include "ui/dialogue_string.h"

namespace {

using Settings = std::vector<std::pair<const char*, nlohmann::json>>;

// A calm run whose HUD holds 10 gold and 2 fish, so that the tally's total is 12; the test
// advertisements last a second.
// The table rows below drive it, so its helpers are public.
class RunOutcomeTest : public RunFixture {
public:
    static constexpr int kTotal = 12;
    using RunFixture::hud;

    RunOutcomeTest() {
        settings.Set("ads.sim.duration", 1);
        settings.Set("ads.sim.close_after", 0.3);
        world.Services().settings = &settings;
    }
    ~RunOutcomeTest() override { world.Services().settings = nullptr; }

    void Start(const Settings& extra, int gamesBefore = 0) {
        for (const auto& [key, value] : extra) settings.Set(key, value);
        StartCalmRun();
        UserProfile::Instance()->datas.gamePlayed = gamesBefore;
        RunTo(3);
        hud->UpdateTopGamePlay(2, 10);
        goldBefore = UserProfile::Instance()->datas.user_Gold;
    }
    void Seconds(double s) { RunUntil(Now() + s); }
    void Hit() { game->EndGame(); }
    // A second hit while the first one's half second runs: the tally opens 0.5 s later.
    void TwoHits() {
        Hit();
        Seconds(0.2);
        Hit();
    }
    // Double tapped `seconds` into the tally; the total then shows doubled.
    void DoubleAt(double seconds) {
        TwoHits();
        Seconds(0.5 + seconds);
        Tally().btnDouble->Click();
        Seconds(3);
        EXPECT_EQ(Tally().m_TxtTotal->Text(), std::to_string(2 * kTotal));
    }
    // Hit, and the offer has just opened.
    DialogContinuePlay& Offer() {
        Hit();
        Seconds(0.5 + 1.0 / 60);
        offerOpened = Now();
        DialogContinuePlay* offer = DialogContinuePlay::Instance();
        EXPECT_NE(offer, nullptr);
        return *offer;
    }
    // The offer's countdown has just run out.
    void CountdownEnds() {
        Offer();
        RunUntil(offerOpened + 5 + 2.0 / 60);
    }
    DialogGameOver& Tally() {
        return *DialogueManager::Instance()
                    ->GetDialogueTransform(DialogueString::gameOverDlg)
                    ->GetComponent<DialogGameOver>();
    }
    DialogPause& PauseDialog() {
        return *DialogueManager::Instance()
                    ->GetDialogueTransform(DialogueString::pauseGame)
                    ->GetComponent<DialogPause>();
    }
    nlohmann::json StoredProfile() { return nlohmann::json::parse(Stored(), nullptr, false); }
    int Interstitials(const platform::LogCapture& log) {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line == "HandleInterstitialOpened event received";
        return n;
    }

    platform::Settings settings;
    int goldBefore = 0;
    double offerOpened = 0;
};

struct OutcomeCase {
    const char* name;
    Settings settings;
    int gamesBefore;
    void (*play)(RunOutcomeTest&);
    // Where the player is at the end: still at the tally, or in a new run.
    bool tallyOpen;
    int paidTotals;  // 1, or 2 once doubled
    int interstitials;
};

class OneOutcomePerRun : public RunOutcomeTest,
                         public ::testing::WithParamInterface<OutcomeCase> {};

const OutcomeCase kOutcomes[] = {
    {"NoFillThenALateTapOnContinue",
     {{"ads.sim.fill", false}},
     0,
     [](RunOutcomeTest& t) {
         t.CountdownEnds();
         DialogContinuePlay* offer = DialogContinuePlay::Instance();
         ASSERT_NE(offer, nullptr);  // still closing
         EXPECT_FALSE(offer->btnContinue->Click());
         t.Seconds(2);
     },
     true,
     1,
     0},
    {"LoadedThenALateTapOnContinue",
     {},
     0,
     [](RunOutcomeTest& t) {
         t.CountdownEnds();
         DialogContinuePlay::Instance()->btnContinue->Click();
         t.Seconds(8);  // a penguin revived under the tally would have died again by now
     },
     true,
     1,
     1},
    {"TheRevivalFailsToShowThenSoDoesTheDouble",
     {{"ads.sim.show_error", "Boom"}},
     0,
     [](RunOutcomeTest& t) {
         t.Offer().btnContinue->Click();
         t.Seconds(2.5);
         t.Tally().btnDouble->Click();
         t.Seconds(1);
     },
     true,
     1,
     0},
    {"TheRevivalIsClosedEarly",
     {{"ads.sim.viewer", "close_early"}},
     0,
     [](RunOutcomeTest& t) {
         t.Offer().btnContinue->Click();
         t.Seconds(3);
     },
     true,
     1,
     0},
    {"TwoHitsWithinHalfASecond",
     {},
     0,
     [](RunOutcomeTest& t) {
         t.TwoHits();
         t.Seconds(7);  // past the end of the first offer's countdown
     },
     true,
     1,
     0},
    {"PlayAgainWhileTheFirstOffersCountdownWouldRun",
     {},
     0,
     [](RunOutcomeTest& t) {
         t.TwoHits();
         t.Seconds(2.6);
         t.Tally().btnPlayAgain->Click();
         t.Seconds(6);
         Game* fresh = Game::Instance();
         ASSERT_NE(fresh, nullptr);
         EXPECT_FALSE(fresh->isDead);
         EXPECT_FALSE(fresh->IsOver());
     },
     false,
     1,
     0},
    {"DoubleBeforeTheTotalCounts",
     {},
     0,
     [](RunOutcomeTest& t) {
         t.DoubleAt(0.3);  // the reward comes about 1.3 s into the tally
     },
     true,
     2,
     0},
    {"DoubleWhileTheTotalCounts",
     {},
     0,
     [](RunOutcomeTest& t) {
         t.DoubleAt(0.6);  // the reward comes about 1.65 s into the tally
     },
     true,
     2,
     0},
    {"AnEvenGameEndedByTheCountdownShowsOneInterstitial",
     {},
     1,
     [](RunOutcomeTest& t) {
         t.CountdownEnds();
         t.Seconds(3);
     },
     true,
     1,
     1},
};

TEST_P(OneOutcomePerRun, CountsThePaysAndShowsTheTallyOnce) {
    const OutcomeCase& c = GetParam();
    Start(c.settings, c.gamesBefore);
    platform::LogCapture log;
    c.play(*this);
    if (HasFatalFailure()) return;

    EXPECT_EQ(UserProfile::Instance()->datas.gamePlayed, c.gamesBefore + 1);
    EXPECT_EQ(Interstitials(log), c.interstitials);
    // One shown and left alone: not asked for twice, nor replaced under the player.
    if (c.interstitials > 0) {
        EXPECT_FALSE(log.Contains("Interstitial is not ready yet"));
    }
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_FALSE(DialogueOpen(DialogueString::pauseGame));
    EXPECT_EQ(DialogueOpen(DialogueString::gameOverDlg), c.tallyOpen);
    const Velo_Admob* ads = Velo_Admob::Instance();
    EXPECT_FALSE(ads->revivalAds || ads->x2Gold || ads->viewAds);
    if (c.tallyOpen) {
        EXPECT_TRUE(game->IsOver());  // never revived under the tally
        Tally().btnHome->Click();
        Seconds(4);
        EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    }
    const nlohmann::json stored = StoredProfile();
    EXPECT_EQ(stored.value("gamePlayed", -1), c.gamesBefore + 1);
    EXPECT_EQ(stored.value("user_Gold", -1), goldBefore + c.paidTotals * kTotal);
}

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Paths, OneOutcomePerRun, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

struct BackKeyCase {
    const char* name;
    Settings settings;
    void (*reach)(RunOutcomeTest&);
    const char* openAfter;  // the one dialogue open a second after the key, or null
    bool pausedAfter;
};

class BackKeyInTheRun : public RunOutcomeTest, public ::testing::WithParamInterface<BackKeyCase> {};

const BackKeyCase kBackKeys[] = {
    {"Play", {}, [](RunOutcomeTest&) {}, DialogueString::pauseGame, true},
    {"HitWait",
     {},
     [](RunOutcomeTest& t) {
         t.Hit();
         t.Seconds(0.2);
     },
     DialogueString::continuePlay,
     false},
    {"Offer", {}, [](RunOutcomeTest& t) { t.Offer(); }, DialogueString::continuePlay, false},
    {"RevivalAdvertisement",
     {{"ads.sim.viewer", "manual"}},
     [](RunOutcomeTest& t) {
         t.Offer().btnContinue->Click();
         t.Seconds(0.2);
     },
     DialogueString::continuePlay,
     false},
    {"PauseOpening",
     {},
     [](RunOutcomeTest& t) {
         t.hud->btnPause->Click();
         t.Seconds(0.2);
     },
     DialogueString::pauseGame,
     true},
    {"PauseClosing",
     {},
     [](RunOutcomeTest& t) {
         t.hud->btnPause->Click();
         t.Seconds(0.6);
         t.PauseDialog().btnResume->Click();
         t.Seconds(0.2);
     },
     nullptr,
     false},
    {"Tally",
     {},
     [](RunOutcomeTest& t) {
         t.TwoHits();
         t.Seconds(1.5);
     },
     DialogueString::gameOverDlg,
     false},
};

TEST_P(BackKeyInTheRun, HasOneMeaningInEachState) {
    const BackKeyCase& c = GetParam();
    Start(c.settings);
    c.reach(*this);
    BackKeyFrames();
    Seconds(1);
    for (const char* name :
         {DialogueString::pauseGame, DialogueString::continuePlay, DialogueString::gameOverDlg}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DialogueOpen(name), c.openAfter && std::string(c.openAfter) == name);
    }
    EXPECT_EQ(game->IsGamePaused(), c.pausedAfter);
    // A paused run stands still; any other keeps the speed its state gives it.
    if (c.pausedAfter) {
        EXPECT_FLOAT_EQ(game->GetSpeed(), 0);
    }
}

void PrintTo(const BackKeyCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(States, BackKeyInTheRun, ::testing::ValuesIn(kBackKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The laser's shot goes on through a pause; it must not end a run that cannot be played.
TEST_F(RunOutcomeTest, AHitDuringAPauseIsNoHit) {
    Start({});
    hud->btnPause->Click();
    Seconds(0.6);
    Hit();
    Seconds(1);
    EXPECT_FALSE(game->IsOver());
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    PauseDialog().btnResume->Click();
    Seconds(1);
    EXPECT_FALSE(game->IsGamePaused());
    EXPECT_GT(game->GetSpeed(), 0);
}

}  // namespace
