/*
 * Drives the ads component against a simulated ad network, one 1/60 s frame at a time, and checks
 * the rewards, flags, log lines and new loads that follow each way an advertisement can end. The
 * settings decide how the simulated viewer and network behave, so a test sets them before it makes
 * a request. A handle's Id identifies one load, and a changed Id therefore means that a new
 * advertisement was requested. The last two tests repeat the revival inside a real run, where the
 * outcome must reach the penguin and the dialogues.
 */
#include "monetisation/velo_admob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/current_world.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "results/dialog_game_over.h"
#include "run/game.h"
#include "tests/run/run_fixture.h"
#include "tests/support/test_files.h"
#include "ui/dialogue_string.h"

namespace {

using platform::LogCapture;

// The ads component and a run controller in a small world, on the game's settings, with the
// simulated network's countdown shortened to a second.
class AdmobTest : public ::testing::Test {
protected:
    // The one-second duration is set after the game's file is merged, so it replaces whatever the
    // file says. The services are filled in before the components are added and the first frame
    // runs.
    AdmobTest() {
        settings.MergeFile(std::string(STARFLOE_SOURCE_DIR) + "/assets/data/settings.json", true);
        settings.Set("ads.sim.duration", 1);
        world.Services().settings = &settings;
        world.Services().headless = true;
        admob = &world.CreateObject("Velo_Admob").AddComponent<Velo_Admob>();
        game = &world.CreateObject("Game").AddComponent<Game>();
        Seconds(0.7);  // the first frame's loads have arrived
    }
    // Adding 0.5 rounds to the nearest frame, as the cast alone would drop a frame whenever the
    // product falls just below a whole number. Seconds(0.7) runs 42 frames.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.RunFrame(1.0 / 60);
    }
    platform::SimulatedAdNetwork& Net() { return *world.GetSystem<platform::SimulatedAdNetwork>(); }
    bool NoFlags() const {
        return !admob->viewAds && !admob->x2Gold && !admob->revivalAds && !admob->rewarded;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The order of these members matters. They are destroyed from the bottom up, so the scope goes
    // before the world it refers to, and the world goes before the settings its services point at.
    // The two component pointers own nothing and are good only as long as the world.
    testsupport::QuietLog quiet;
    platform::Settings settings;
    platform::World world;
    CurrentWorldScope current{world};
    Velo_Admob* admob = nullptr;
    Game* game = nullptr;
};

TEST_F(AdmobTest, TheFirstFrameInitialisesWithTheAppIdAndLoadsBothFullScreenAds) {
    // The app id joins its numbers with a tilde and the unit ids with a slash, so an id pasted
    // into the wrong setting fails here.
    EXPECT_TRUE(std::regex_match(Net().AppId(), std::regex(R"(ca-app-pub-\d{16}~\d{10})")));
    for (const char* key : {"ads.banner_id", "ads.interstitial_id", "ads.rewarded_id"}) {
        EXPECT_TRUE(
            std::regex_match(settings.GetString(key), std::regex(R"(ca-app-pub-\d{16}/\d{10})")))
            << key;
    }
    ASSERT_TRUE(admob->rewardedAd && admob->interstitial);
    EXPECT_TRUE(admob->rewardedAd->IsLoaded());
    EXPECT_TRUE(admob->interstitial->IsLoaded());
    EXPECT_EQ(admob->rewardedAd->UnitId(), settings.GetString("ads.rewarded_id"));
    EXPECT_EQ(Velo_Admob::Instance(), admob);
}

// Each purpose is tried watched and closed early. The cases share one component, so a case can
// start only if the one before it cleared its flags and loaded another advertisement.
TEST_F(AdmobTest, AClosedRewardedAdPaysItsPurposeOnlyWhenWatchedThenClearsTheFlagsAndLoadsAgain) {
    // Double gold works on this dialogue's m_Total, so the dialogue has to exist before that
    // request is made.
    DialogGameOver* dialog = &world.CreateObject("DialogGameOver").AddComponent<DialogGameOver>();
    enum Purpose { GiftBox, DoubleGold, Revival };
    struct Case {
        Purpose purpose;
        bool watched;
        // What each case should change: a watched revival leaves the run going, while one closed
        // early ends it. Closing early for the other two purposes costs nothing but the reward.
        bool giftOpened, goldDoubled, runEnded;
    };
    const Case cases[] = {
        {GiftBox, true, true, false, false},    {GiftBox, false, false, false, false},
        {DoubleGold, true, false, true, false}, {DoubleGold, false, false, false, false},
        {Revival, true, false, false, false},   {Revival, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purpose) + (c.watched ? " watched" : " closed early"));
        settings.Set("ads.sim.viewer", c.watched ? "watch" : "close_early");
        // At 0.3 s the impatient viewer leaves well inside the one-second countdown, before the
        // reward is earned.
        settings.Set("ads.sim.close_after", 0.3);
        game->isDead = false;
        dialog->m_Total = 49;
        ASSERT_TRUE(admob->rewardedAd->IsLoaded());
        const int shown = admob->rewardedAd->Id();
        LogCapture log;
        switch (c.purpose) {
            case GiftBox:
                admob->VideoRewardViewAds();
                EXPECT_TRUE(admob->viewAds);
                break;
            case DoubleGold:
                admob->VideoRewardX2Gold();
                EXPECT_TRUE(admob->x2Gold);
                break;
            case Revival:
                admob->VideoRewardRevivalAds();
                EXPECT_TRUE(admob->revivalAds);
                break;
        }
        // Until the close has been handled, before the next load can arrive.
        Seconds(0.1);
        while (Net().IsShowingFullScreen()) world.RunFrame(1.0 / 60);
        world.RunFrame(1.0 / 60);
        // The whole list is compared, which checks the order, reward before close, as well as the
        // absence of any other line.
        const std::vector<std::string> lines = log.Lines();
        std::vector<std::string> expected{"HandleRewardedAdOpening event received"};
        if (c.watched) expected.push_back("HandleRewardedAdRewarded event received for 10 coins");
        // No gift box exists in this world, so this line is the evidence that the gift box reward
        // was reached.
        if (c.giftOpened) expected.push_back("Gift box reward skipped: no gift box on screen");
        expected.push_back("HandleRewardedAdClosed event received");
        EXPECT_EQ(lines, expected);
        // A watched double gold turns 49 into 98, and every other case must leave 49 alone.
        EXPECT_EQ(dialog->m_Total, c.goldDoubled ? 98 : 49);
        EXPECT_EQ(game->isDead, c.runEnded);
        EXPECT_TRUE(NoFlags());
        EXPECT_NE(admob->rewardedAd->Id(), shown);  // the next one is loading
        Seconds(0.6);
        EXPECT_TRUE(admob->rewardedAd->IsLoaded());
    }
}

TEST_F(AdmobTest, RequestsWithNothingLoadedLogAndLoadAsEachOneSays) {
    settings.Set("ads.sim.fill", false);
    // The fixture has already loaded both advertisements, so they are replaced now that fill is
    // off. The 0.7 s that follow let these loads fail before any log is captured.
    admob->CreateAndLoadRewardedAd();
    admob->RequestInterstitial();
    Seconds(0.7);
    ASSERT_FALSE(admob->rewardedAd->IsLoaded());
    struct Case {
        const char* name;
        void (*request)(Velo_Admob&);
        const char* line;  // null: nothing logged
        bool newRewarded, newInterstitial, runEnded;
        bool keepsRewarded;  // only the three reward requests clear it
    };
    // The requests differ in what they do with nothing to show. The revival ends the run silently,
    // double gold and the plain request start a new rewarded load, and the gift box only logs.
    const Case cases[] = {
        {"revival", [](Velo_Admob& a) { a.VideoRewardRevivalAds(); }, nullptr, false, false, true,
         false},
        {"double gold", [](Velo_Admob& a) { a.VideoRewardX2Gold(); },
         "Rewarded ad is not ready yet", true, false, false, false},
        {"gift box", [](Velo_Admob& a) { a.VideoRewardViewAds(); }, "Rewarded ad is not ready yet",
         false, false, false, false},
        {"plain", [](Velo_Admob& a) { a.ShowRewardedAd(); }, "Rewarded ad is not ready yet", true,
         false, false, true},
        {"interstitial", [](Velo_Admob& a) { a.ShowInterstitial(); },
         "Interstitial is not ready yet", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->isDead = false;
        // Set beforehand so that a request which clears the flag can be told from one that leaves
        // it alone.
        admob->rewarded = true;
        const int rewardedId = admob->rewardedAd->Id();
        const int interstitialId = admob->interstitial->Id();
        LogCapture log;
        c.request(*admob);
        // No frame has run since the request, so the log, the ids and the flags show what the call
        // did by itself.
        EXPECT_EQ(log.Lines(),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        EXPECT_EQ(admob->rewardedAd->Id() != rewardedId, c.newRewarded);
        EXPECT_EQ(admob->interstitial->Id() != interstitialId, c.newInterstitial);
        EXPECT_EQ(game->isDead, c.runEnded);
        EXPECT_EQ(admob->rewarded, c.keepsRewarded);
        EXPECT_TRUE(!admob->viewAds && !admob->x2Gold && !admob->revivalAds);
        Seconds(0.7);  // the failed loads are logged with the network's message
    }
    LogCapture log;
    admob->CreateAndLoadRewardedAd();
    Seconds(0.7);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "HandleRewardedAdFailedToLoad event received with message: No fill"});
}

TEST_F(AdmobTest, AFailedShowEndsAWaitingRevivalAndClearsTheFlags) {
    settings.Set("ads.sim.show_error", "Internal error");
    // Both rounds use the same loaded advertisement, since a failed show does not replace it.
    // Double gold goes first and must leave the run alive; the revival then ends it.
    for (bool revival : {false, true}) {
        SCOPED_TRACE(revival ? "revival" : "double gold");
        game->isDead = false;
        const int id = admob->rewardedAd->Id();
        LogCapture log;
        if (revival) {
            admob->VideoRewardRevivalAds();
        } else {
            admob->VideoRewardX2Gold();
        }
        Seconds(0.1);
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{
                      "HandleRewardedAdFailedToShow event received with message: Internal error"});
        EXPECT_EQ(game->isDead, revival);
        // The failed request is over; the next failure is not taken for a revival.
        EXPECT_TRUE(NoFlags());
        EXPECT_EQ(admob->rewardedAd->Id(), id);  // no new load on a failed show
    }
}

TEST_F(AdmobTest, TheBannerAppearsOnceLoadedHidesAndIsReplacedAtEachRequest) {
    // The run controller asked for one on its first frame.
    ASSERT_TRUE(admob->bannerView);
    EXPECT_NE(Net().VisibleBanner(), nullptr);
    admob->HideBanner();
    // The hidden banner is looked for only after a frame has run.
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Net().VisibleBanner(), nullptr);

    // Capturing starts after the first banner's load, so the single loaded line belongs to the
    // replacement.
    LogCapture log;
    const int first = admob->bannerView->Id();
    admob->RequestBanner();
    EXPECT_NE(admob->bannerView->Id(), first);
    Seconds(0.7);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"HandleAdLoaded event received"});
    // Hiding applied to the old banner only; its replacement shows itself once loaded.
    EXPECT_NE(Net().VisibleBanner(), nullptr);
}

TEST_F(AdmobTest, AClosedInterstitialIsRequestedAgain) {
    settings.Set("ads.sim.viewer", "watch");
    const int shown = admob->interstitial->Id();
    LogCapture log;
    admob->ShowInterstitial();
    // These 72 frames outlast the one-second countdown, so the viewer has closed the advertisement
    // by then.
    Seconds(1.2);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"HandleInterstitialOpened event received",
                                                     "HandleInterstitialClosed event received"}));
    EXPECT_NE(admob->interstitial->Id(), shown);
    Seconds(0.6);
    EXPECT_TRUE(admob->interstitial->IsLoaded());
}

// With a manual viewer nobody closes the advertisement, so it is still open when the body ends.
// The fixture's destruction is the real subject of this test.
TEST_F(AdmobTest, AnAdvertisementOnScreenWhenTheGameQuitsIsTornDownWithTheWorld) {
    settings.Set("ads.sim.viewer", "manual");
    admob->VideoRewardX2Gold();
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(Net().IsShowingFullScreen());
    EXPECT_TRUE(admob->x2Gold);
    // The world goes with the fixture while the handles still point into its network.
}

// The whole revival through the run: a hit, the offer, the advertisement, then either the
// penguin flies on or the game-over dialogue opens.
class AdmobRunTest : public RunFixture {
protected:
    AdmobRunTest() {
        settings.Set("ads.sim.duration", 1);
        settings.Set("ads.sim.close_after", 0.3);
        world.Services().settings = &settings;
    }
    // Here the world belongs to the base class and outlives the settings member, so the pointer is
    // taken back before the settings are destroyed.
    ~AdmobRunTest() override { world.Services().settings = nullptr; }
    // Takes a run as far as the revival offer, accepts it and waits for the advertisement to
    // finish. A failed assertion in here leaves only this helper, and the calling test carries on.
    void AskForTheRevivalAd(const char* viewer) {
        settings.Set("ads.sim.viewer", viewer);
        StartRun();
        // With these three switched off, the EndGame call below is what ends the flight. A name
        // that is not found is passed over.
        for (const char* name : {"WavesManager", "LaserSystem", "FoodsManager"}) {
            if (platform::GameObject* o = world.FindObject(name)) o->SetActive(false);
        }
        RunTo(3);
        game->EndGame();
        RunUntil(Now() + 0.6);
        ASSERT_TRUE(DialogueOpen(DialogueString::continuePlay));
        // Flag and request are set off directly, without pressing the dialogue's button.
        game->viewVideoRevival = true;
        Velo_Admob::Instance()->VideoRewardRevivalAds();
        // Two seconds cover the one-second advertisement and what the game does after it closes.
        RunUntil(Now() + 2);
    }
    platform::Settings settings;
};

TEST_F(AdmobRunTest, WatchingTheRevivalAdToTheEndRevivesThePenguin) {
    AskForTheRevivalAd("watch");
    EXPECT_FALSE(game->IsOver());
    EXPECT_FALSE(game->isDead);
    EXPECT_FALSE(DialogueOpen(DialogueString::continuePlay));
    EXPECT_TRUE(player->canMove);
}

TEST_F(AdmobRunTest, ClosingTheRevivalAdEarlyLeadsToTheGameOver) {
    AskForTheRevivalAd("close_early");
    EXPECT_TRUE(game->isDead);
    EXPECT_TRUE(DialogueOpen(DialogueString::gameOverDlg));
}

}  // namespace
