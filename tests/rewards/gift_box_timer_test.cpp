#include "rewards/gift_box_timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "monetisation/velo_admob.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/audio/audio_device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "tests/support/test_files.h"
#include "ui/dialogue_string.h"

// Every test here runs the gift box's countdown timer, whose ticks come from a worker thread.

namespace {

constexpr const char* kKey = "LastGiftBoxOpen";
constexpr int64_t kSecond = platform::WallClock::TicksPerSecond;
// 1/16 s: exact in binary and in ticks, so a second is always 16 frames and the wall clock and
// the game time never drift apart.
constexpr double kFrame = 0.0625;

// The whole game on a store that outlives its runs, so that the application can be started
// again on what the last run stored. The wall clock moves with game time, frame by frame.
class GiftBoxThreaded : public ::testing::Test {
protected:
    GiftBoxThreaded() {
        settings.MergeFile(std::string(STARFLOE_SOURCE_DIR) + "/assets/data/settings.json", true);
        settings.Set("ads.sim.duration", 1);
        settings.Set("ads.sim.viewer", "watch");
    }
    ~GiftBoxThreaded() override { Shut(); }

    static std::unique_ptr<platform::AudioDevice> DummyAudio() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return platform::AudioDevice::Open();
    }

    // Starts the application and plays until the main menu's gift box has had its first frame.
    void Start() {
        world = std::make_unique<platform::World>(1);
        platform::WorldServices& s = world->Services();
        s.store = store.get();
        s.clock = &clock;
        s.audio = audio.get();
        s.settings = &settings;
        s.headless = true;
        s.assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        world->AddSystem(std::make_unique<platform::PhysicsSystem>(*world));
        world->AddSystem(std::make_unique<platform::Input>());
        RegisterGameScenes(*world);
        current.emplace(*world);
        world->LoadSceneNow(kStartupScene);
        Seconds(6.5);
        gift = GiftBoxTimer::Instance();
        ASSERT_NE(gift, nullptr);
        ASSERT_TRUE(gift->btnGiftBox && gift->m_ViewAds && gift->imgGiftBox && gift->m_GiftTimer);
    }
    // Quits through the quit path, as closing the window does.
    void Quit() {
        world->Quit();
        Shut();
    }
    void Shut() {
        gift = nullptr;
        current.reset();
        world.reset();
    }

    void Frame(double dt = kFrame) {
        clock.AdvanceSeconds(dt);
        world->RunFrame(dt);
    }
    void Seconds(double s, double dt = kFrame) {
        const auto frames = static_cast<int>(s / dt + 0.5);
        for (int i = 0; i < frames; ++i) Frame(dt);
    }
    // Plays until the wall clock is `seconds` past the last opening.
    void UntilSinceOpen(double seconds) {
        const auto due = static_cast<int64_t>(gift->lastGiftOpen) +
                         static_cast<int64_t>(seconds * kSecond + 0.5);
        while (clock.NowTicks() + 4 * kSecond < due) Frame(0.25);
        while (clock.NowTicks() < due) Frame();
    }
    // Taps the gift box and plays until the test advertisement has gone and its close is handled.
    void TapAndWatch() {
        ASSERT_TRUE(Button().Click());
        EXPECT_FALSE(Button().IsInteractable());  // while the advertisement runs
        Frame();
        while (Network().IsShowingFullScreen()) Frame();
        // The close reaches the game a frame later, and the label shows it the frame after.
        while (Velo_Admob::Instance()->viewAds) Frame();
        Frame();
    }

    platform::Button& Button() { return *gift->btnGiftBox; }
    std::string Label() { return gift->m_GiftTimer->Text(); }
    bool Shown() { return gift->m_ViewAds->ActiveSelf() && gift->imgGiftBox->ActiveSelf(); }
    bool Hidden() { return !gift->m_ViewAds->ActiveSelf() && !gift->imgGiftBox->ActiveSelf(); }
    bool LuckyChestOpen() { return world->FindObject(DialogueString::luckyChestGame) != nullptr; }
    platform::SimulatedAdNetwork& Network() {
        return *world->GetSystem<platform::SimulatedAdNetwork>();
    }
    // Ready: the gift and the badge, no countdown, and a button to tap.
    void ExpectReady() {
        EXPECT_TRUE(Button().IsInteractable());
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Label(), "");
    }

    testsupport::QuietLog quiet;
    const testsupport::TempDir dir;  // before the store, so it is removed after the store closes
    std::unique_ptr<platform::KeyValueStore> store =
        platform::KeyValueStore::Open(dir.path / "starfloe.db");
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    std::unique_ptr<platform::AudioDevice> audio = DummyAudio();
    platform::Settings settings;
    std::unique_ptr<platform::World> world;
    std::optional<CurrentWorldScope> current;
    GiftBoxTimer* gift = nullptr;
};

}  // namespace

TEST_F(GiftBoxThreaded,
       AWatchedAdvertisementStoresTheOpeningAtOnceOpensTheLuckyChestAndCountsDown) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectReady();
    EXPECT_FALSE(store->HasKey(kKey));

    const auto tapped = static_cast<uint64_t>(clock.NowTicks());
    ASSERT_NO_FATAL_FAILURE(TapAndWatch());
    // Stored as soon as the reward came, not at quit.
    ASSERT_TRUE(store->HasKey(kKey));
    EXPECT_EQ(store->GetString(kKey), std::to_string(gift->lastGiftOpen));
    EXPECT_GT(gift->lastGiftOpen, tapped);
    EXPECT_LE(gift->lastGiftOpen, static_cast<uint64_t>(clock.NowTicks()));
    EXPECT_TRUE(LuckyChestOpen());
    EXPECT_FALSE(Button().IsInteractable());
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Label(), "5m 00s");

    // One step down every second, each shown in the frame of its tick.
    std::vector<std::string> shown{Label()};
    std::vector<int> framesBetween;
    int frames = 0;
    while (shown.size() < 12) {
        Frame();
        ++frames;
        if (Label() != shown.back()) {
            shown.push_back(Label());
            framesBetween.push_back(frames);
            frames = 0;
        }
        ASSERT_LT(frames, 40) << "the countdown stopped at " << Label();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5m 00s", "4m 59s", "4m 58s", "4m 57s", "4m 56s",
                                               "4m 55s", "4m 54s", "4m 53s", "4m 52s", "4m 51s",
                                               "4m 50s", "4m 49s"}));
    for (size_t i = 1; i < framesBetween.size(); ++i) EXPECT_EQ(framesBetween[i], 16) << i;

    // Waiting to the last millisecond, ready the frame after.
    UntilSinceOpen(300);
    EXPECT_FALSE(Button().IsInteractable());
    EXPECT_TRUE(Hidden());
    Frame();
    ExpectReady();
    EXPECT_TRUE(LuckyChestOpen());  // it stays until the player takes the reward
}

TEST_F(GiftBoxThreaded, AnAdvertisementNotWatchedToTheEndLeavesTheBoxReadyAndRecordsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Velo_Admob* ads = Velo_Admob::Instance();
    ASSERT_NE(ads, nullptr);
    struct Case {
        const char* name;
        const char* setting;
        nlohmann::json value;
        bool reload;       // a new advertisement is asked for under the setting
        const char* line;  // what the log says about it
    };
    const Case cases[] = {
        {"closed early", "ads.sim.viewer", "close_early", false,
         "HandleRewardedAdClosed event received"},
        {"fails to show", "ads.sim.show_error", "Internal error", false,
         "HandleRewardedAdFailedToShow event received with message: Internal error"},
        {"none loaded", "ads.sim.fill", false, true, "Rewarded ad is not ready yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Set("ads.sim.close_after", 0.3);
        settings.Set(c.setting, c.value);
        if (c.reload) {
            ads->CreateAndLoadRewardedAd();
            Seconds(1);
        }
        platform::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(TapAndWatch());
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_FALSE(log.Contains("HandleRewardedAdRewarded"));
        ExpectReady();
        EXPECT_FALSE(store->HasKey(kKey));
        EXPECT_EQ(gift->lastGiftOpen, 0u);
        EXPECT_FALSE(LuckyChestOpen());
        // The next case starts from the game's own settings.
        settings.MergeFile(std::string(STARFLOE_SOURCE_DIR) + "/assets/data/settings.json", true);
        settings.Set("ads.sim.duration", 1);
        settings.Set("ads.sim.viewer", "watch");
        ads->CreateAndLoadRewardedAd();
        Seconds(1);
    }
}

TEST_F(GiftBoxThreaded, TheWaitRunsOnAcrossARestartFromTheStoredTime) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TapAndWatch());
    const uint64_t opened = gift->lastGiftOpen;
    Seconds(20);
    Quit();
    clock.AdvanceSeconds(100);  // the game was closed for a while

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(gift->lastGiftOpen, opened);
    EXPECT_FALSE(Button().IsInteractable());
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(LuckyChestOpen());
    UntilSinceOpen(150);
    gift->UpdateRemaining();
    world->RunFrame(kFrame);  // the clock stands still, so a tick in this frame reads the same
    EXPECT_EQ(Label(), "2m 30s");
    UntilSinceOpen(300);
    EXPECT_FALSE(Button().IsInteractable());
    Frame();
    ExpectReady();
}

TEST_F(GiftBoxThreaded, AtStartUpTheStoredTextDecidesWhetherTheBoxIsReady) {
    struct Case {
        const char* name;
        std::string stored;  // relative times are filled in below
        int64_t secondsAgo;  // used when `stored` is empty
        bool ready;
        bool logged;
    };
    const Case cases[] = {
        {"ten seconds ago", "", 10, false, false},
        {"more than five minutes ago", "", 301, true, false},
        {"an hour ahead (the clock was set back)", "", -3600, true, false},
        {"not a number", "soon", 0, true, true},
        {"a number with more after it", "638712345678901234x", 0, true, true},
        {"negative", "-42", 0, true, true},
        {"empty", "", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = !c.stored.empty() || c.secondsAgo == 0
                                     ? c.stored
                                     : std::to_string(clock.NowTicks() - c.secondsAgo * kSecond);
        store->SetString(kKey, text);
        platform::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(Start());
        if (c.ready) {
            ExpectReady();
        } else {
            EXPECT_FALSE(Button().IsInteractable());
            EXPECT_TRUE(Hidden());
            EXPECT_EQ(std::to_string(gift->lastGiftOpen), text);
        }
        EXPECT_EQ(log.Contains("LastGiftBoxOpen"), c.logged);
        Quit();
        // A start that found the box ready stores nothing over what was there.
        EXPECT_EQ(store->GetString(kKey), text);
    }
}

TEST_F(GiftBoxThreaded, TheLabelRoundsTheSecondsBeforeSplittingOffTheMinutes) {
    ASSERT_NO_FATAL_FAILURE(Start());
    gift->ChestClick();
    struct Case {
        int64_t msLeft;
        const char* label;
    };
    const Case cases[] = {
        {299600, "5m 00s"},  // never "4m 60s"
        {299400, "4m 59s"}, {60400, "1m 00s"}, {59500, "1m 00s"},
        {59400, "0m 59s"},  {500, "0m 01s"},   {200, "0m 00s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int64_t elapsedMs = 300000 - c.msLeft;
        gift->lastGiftOpen = static_cast<uint64_t>(clock.NowTicks() - elapsedMs * 10000);
        gift->UpdateRemaining();
        EXPECT_EQ(gift->strRemain, c.label);
        world->RunFrame(kFrame);  // the clock stands still, so a tick in this frame reads the same
        EXPECT_EQ(Label(), c.label);
    }
}

TEST_F(GiftBoxThreaded, TheMenuSwitchesOnlyAReadyBoxAndTheIdleMotionNeverDoubles) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Ready: the menu's switch holds until the next frame, which makes it tappable again.
    gift->UpdateStatus(false);
    EXPECT_FALSE(Button().IsInteractable());
    Frame();
    ExpectReady();
    // Made ready twice over, the badge still has one pulse and the gift one wobble.
    gift->ReadyOpen();
    gift->ReadyOpen();
    EXPECT_EQ(world->Tweens().Kill(*gift->m_ViewAds), 1);
    EXPECT_EQ(world->Tweens().Kill(*gift->imgGiftBox), 1);

    // Waiting: the menu's buttons coming back on must not make the box tappable.
    gift->ChestClick();
    for (bool status : {true, false, true}) {
        SCOPED_TRACE(status);
        gift->UpdateStatus(status);
        EXPECT_FALSE(Button().IsInteractable());
        Seconds(1);
        EXPECT_FALSE(Button().IsInteractable());
        EXPECT_TRUE(Hidden());
    }
    EXPECT_NE(Label(), "");
    EXPECT_NE(Label(), "5m 00s");  // it counted on meanwhile
    // A waiting box leaves nothing moving.
    EXPECT_EQ(world->Tweens().Kill(*gift->m_ViewAds), 0);
    EXPECT_EQ(world->Tweens().Kill(*gift->imgGiftBox), 0);
}

TEST_F(GiftBoxThreaded, ATickReachesTheCountdownOnlyThroughTheMainThread) {
    ASSERT_NO_FATAL_FAILURE(Start());
    gift->ChestClick();
    world->RunFrame(kFrame);
    ASSERT_EQ(Label(), "5m 00s");
    clock.AdvanceSeconds(3);
    // Runs the next second's tick on the timer's worker thread, to its end, without a frame.
    world->TimerClock().AdvanceTo(world->Time().Time() + 1.0);
    EXPECT_EQ(gift->strRemain, "5m 00s");
    EXPECT_EQ(Label(), "5m 00s");
    world->RunFrame(kFrame);  // the tick's hop to the main thread is run at the frame's start
    EXPECT_EQ(gift->strRemain, "4m 57s");
    EXPECT_EQ(Label(), "4m 57s");
}
