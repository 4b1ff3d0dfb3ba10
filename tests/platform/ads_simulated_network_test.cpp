/*
 * Drives banner, interstitial and rewarded advertisements through the simulated network inside a
 * UI world that advances frame by frame. Handlers installed on each advertisement append their
 * event as text, with the world time, to lists shared by the whole fixture. Calls on an
 * advertisement go through a wrapper that raises a flag, and an event noted while the flag is up
 * fails the test. A typical test writes its settings, loads, clears the lists, shows, lets time
 * pass, and then compares the complete event list, so a missing, extra or misplaced event is
 * caught too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

namespace {

using namespace platform;

// The simulated network on a UI world, with every event written down as text, and a check that no
// event ever arrives from inside the call that caused it.
class SimulatedAds : public ::testing::Test {
protected:
    // The world takes ownership of the network, and `net` only points at it. The services are
    // filled in first, so the network finds this fixture's settings from its construction on.
    SimulatedAds() {
        ui.world.Services().settings = &settings;
        ui.world.Services().headless = true;
        net = &ui.world.AddSystem(std::make_unique<SimulatedAdNetwork>(ui.world));
    }

    // Raises `inCall` for exactly as long as `f` runs, which is what Note checks. Calls must not
    // be nested: the inner one would lower the flag while the outer one is still running.
    template <class F>
    void Call(F f) {
        inCall = true;
        f();
        inCall = false;
    }
    // Adds to both lists together, so `times[i]` is the moment of `events[i]`. A failed check does
    // not stop the recording, and the event list stays complete for later comparisons.
    void Note(std::string event) {
        EXPECT_FALSE(inCall) << event << " arrived inside the call that caused it";
        events.push_back(std::move(event));
        times.push_back(Now());
    }
    double Now() const { return ui.world.Time().Time(); }
    // A zeroed event with just its type and the Escape key filled in; the input under test reads
    // that key as the back key.
    static SDL_Event Key(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_ESCAPE;
        return e;
    }
    // Runs the nearest whole number of frames. Rounding matters because a quotient such as 0.6 /
    // Dt can come out a hair under a whole number, and truncation would lose a frame.
    void Seconds(double s) { ui.Frames(static_cast<int>(std::lround(s / uitest::UIWorld::Dt))); }

    // The handlers capture the fixture, so it has to outlive the advertisement. That holds for
    // advertisements that are locals of a test body.
    void Watch(BannerView& ad) {
        ad.OnAdLoaded = [this] { Note("loaded"); };
        ad.OnAdFailedToLoad = [this](const std::string& m) { Note("failed to load: " + m); };
        ad.OnAdOpening = [this] { Note("opening"); };
        ad.OnAdClosed = [this] { Note("closed"); };
    }
    void Watch(InterstitialAd& ad) {
        ad.OnAdLoaded = [this] { Note("loaded"); };
        ad.OnAdFailedToLoad = [this](const std::string& m) { Note("failed to load: " + m); };
        ad.OnAdOpening = [this] { Note("opening"); };
        ad.OnAdClosed = [this] { Note("closed"); };
    }
    void Watch(RewardedAd& ad) {
        ad.OnAdLoaded = [this] { Note("loaded"); };
        ad.OnAdFailedToLoad = [this](const std::string& m) { Note("failed to load: " + m); };
        ad.OnAdOpening = [this] { Note("opening"); };
        ad.OnAdFailedToShow = [this](const std::string& m) { Note("failed to show: " + m); };
        // The amount is cut to a whole number to give a stable text, such as "reward 10 coins".
        ad.OnUserEarnedReward = [this](const Reward& r) {
            Note("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        };
        ad.OnAdClosed = [this] { Note("closed"); };
    }
    // Loads `ad` and runs until it has loaded; the events so far are forgotten.
    template <class Ad>
    void Loaded(Ad& ad) {
        Watch(ad);
        Call([&] { ad.LoadAd({}); });
        // This wait has to stay longer than the load latency in force, be it set by the test or
        // the default.
        Seconds(0.6);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(ad.IsLoaded());
        events.clear();
        times.clear();
    }
    // An object that exists but is inactive, itself or through a parent, counts as absent and
    // gives null.
    GameObject* Part(const char* name) const {
        GameObject* o = ui.world.FindObject(name);
        return o && o->ActiveInHierarchy() ? o : nullptr;
    }
    // Collects the text of each label at or below `root` by climbing from the label through its
    // parents. The climb starts at the label's own transform, so a label on `root` itself is
    // included.
    std::vector<std::string> Texts(GameObject& root) const {
        std::vector<std::string> all;
        for (TextLabel* l : ui.world.FindComponents<TextLabel>()) {
            for (Transform* t = &l->GetTransform(); t; t = t->Parent()) {
                if (&t->Object() == &root) all.push_back(l->Text());
            }
        }
        return all;
    }

    testsupport::QuietLog quiet;
    Settings settings;  // outlives the world that reads it
    uitest::UIWorld ui;
    // Owned by `ui.world`, and valid as long as that world is.
    SimulatedAdNetwork* net = nullptr;
    std::vector<std::string> events;
    std::vector<double> times;
    bool inCall = false;
};

using Events = std::vector<std::string>;

TEST_F(SimulatedAds, ALoadCompletesAfterTheLatencyAndEventsComeOnLaterFramesOnly) {
    settings.Set("ads.sim.latency", 0.5);
    settings.Set("ads.sim.viewer", "manual");
    RewardedAd ad(*net, "ca-app-pub-3940256099942544/5224354917");
    Watch(ad);
    Call([&] { ad.LoadAd({}); });
    // 0.45 s stops short of the 0.5 s latency; the further 0.1 s below brings the total to 0.55 s,
    // just past it.
    Seconds(0.45);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad.IsLoaded());
    Seconds(0.1);
    EXPECT_EQ(events, Events{"loaded"});
    // The load was requested before any frame ran, so the world time of the event can be compared
    // with the latency directly.
    EXPECT_GE(times[0], 0.5);
    EXPECT_TRUE(ad.IsLoaded());

    Call([&] { ad.Show(); });
    EXPECT_FALSE(ad.IsLoaded());  // a shown advertisement is used up
    EXPECT_EQ(events, Events{"loaded"});
    // One frame is enough to deliver the opening event that Show left pending.
    ui.Frame();
    EXPECT_EQ(events, (Events{"loaded", "opening"}));
}

// The cases settle which setting wins: no fill without an error text gives "No fill", an error
// text fails the load even when there is fill, and it also replaces "No fill" when both apply.
TEST_F(SimulatedAds, LoadFailuresCarryTheMessageOfTheSetting) {
    struct Case {
        bool fill;
        const char* loadError;
        const char* message;
    };
    for (const Case& c : {Case{false, "", "No fill"}, Case{true, "Network error", "Network error"},
                          Case{false, "Network error", "Network error"}}) {
        SCOPED_TRACE(c.message);
        settings.Set("ads.sim.fill", c.fill);
        settings.Set("ads.sim.load_error", c.loadError);
        events.clear();
        BannerView banner(*net, "b", AdSize::SmartBanner, AdPosition::Bottom);
        InterstitialAd interstitial(*net, "i");
        RewardedAd rewarded(*net, "r");
        Watch(banner);
        Watch(interstitial);
        Watch(rewarded);
        Call([&] {
            banner.LoadAd({});
            interstitial.LoadAd({});
            rewarded.LoadAd({});
        });
        Seconds(1);
        const std::string failed = std::string("failed to load: ") + c.message;
        // The three messages are equal, so the order in which the advertisements report does not
        // matter.
        EXPECT_EQ(events, (Events{failed, failed, failed}));
        EXPECT_FALSE(interstitial.IsLoaded());
        EXPECT_FALSE(rewarded.IsLoaded());
        EXPECT_EQ(net->VisibleBanner(), nullptr);
    }
}

// With a countdown of 2 s, closing after 0.5 s or 1 s gives no reward, while closing after 3 s or
// 4 s gives the reward first and the close second. The "watch" viewer closes by itself when the
// countdown ends.
TEST_F(SimulatedAds, ARewardIsEarnedOnlyWhenTheCountdownEndsBeforeTheClose) {
    struct Case {
        const char* viewer;
        double closeAfter;
        double tapCloseAt;  // manual viewer: seconds after the show; < 0 never
        Events events;
        double closedAt;  // seconds after the show
    };
    const Case cases[] = {
        {"watch", 0, -1, {"opening", "reward 10 coins", "closed"}, 2},
        {"close_early", 0.5, -1, {"opening", "closed"}, 0.5},
        {"close_early", 3, -1, {"opening", "reward 10 coins", "closed"}, 3},
        {"manual", 0, 1, {"opening", "closed"}, 1},
        {"manual", 0, 4, {"opening", "reward 10 coins", "closed"}, 4},
    };
    settings.Set("ads.sim.duration", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer) + " " + std::to_string(c.closeAfter) + " " +
                     std::to_string(c.tapCloseAt));
        settings.Set("ads.sim.viewer", c.viewer);
        settings.Set("ads.sim.close_after", c.closeAfter);
        RewardedAd ad(*net, "r");
        Loaded(ad);
        const double shown = Now();
        Call([&] { ad.Show(); });
        ASSERT_TRUE(net->IsShowingFullScreen());
        // The labels must be there as soon as Show returns, before another frame has run.
        EXPECT_NE(Texts(*net->FullScreenObject()), std::vector<std::string>{});
        if (c.tapCloseAt >= 0) {
            Seconds(c.tapCloseAt);
            GameObject* close = Part("TestAdClose");
            ASSERT_NE(close, nullptr);
            Call([&] { close->GetComponent<Button>()->Click(); });
        }
        // Long enough for the latest automatic close, at 3 s, with time to spare for a stray
        // second event to show up.
        Seconds(6);
        EXPECT_EQ(events, c.events);
        // The last event is the close. Two and a half frames of slack cover the rounding to frames
        // and the delivery on a later frame.
        EXPECT_NEAR(times.back() - shown, c.closedAt, 2.5 / 60);
        EXPECT_FALSE(net->IsShowingFullScreen());
        EXPECT_EQ(Part("TestAd"), nullptr);
        EXPECT_FALSE(ad.IsLoaded());
    }
}

TEST_F(SimulatedAds, TheFullScreenAdIsLabelledAndTakesEveryTapAndTheBackKeyTillItCloses) {
    settings.Set("ads.sim.viewer", "manual");
    RectTransform& under = ui.Make("GameButton", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    under.Object().AddComponent<Image>();
    int gameTaps = 0;
    under.Object().AddComponent<Button>().AddListener([&] { ++gameTaps; });
    InterstitialAd ad(*net, "i");
    Loaded(ad);
    Call([&] { ad.Show(); });
    ui.Frame();
    const std::vector<std::string> texts = Texts(*net->FullScreenObject());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Test advertisement"), texts.end());
    // This point lies on the game's button as well as under the advertisement, so a tap that
    // leaked through would be counted.
    const Vector2 middle = uitest::CenterOf(under);
    Seconds(10);  // an interstitial waits for the player in a window
    ui.Tap(middle);
    EXPECT_EQ(gameTaps, 0);
    EXPECT_EQ(events, Events{"opening"});
    EXPECT_TRUE(ad.IsShowing());
    ui.Frame(Key(SDL_KEYDOWN));  // held on past the close
    EXPECT_FALSE(ui.input.BackHeld());

    ui.Tap(uitest::CenterOf(*Part("TestAdClose")->GetComponent<RectTransform>()));
    ui.Frame();
    EXPECT_EQ(events, (Events{"opening", "closed"}));
    EXPECT_FALSE(ad.IsShowing());
    EXPECT_EQ(gameTaps, 0);
    EXPECT_FALSE(ui.input.BackHeld());  // the press went to the advertisement
    // The key has been down since before the close. Only a release and a new press may reach the
    // game.
    ui.Frame(Key(SDL_KEYUP));
    ui.Frame(Key(SDL_KEYDOWN));
    EXPECT_TRUE(ui.input.BackPressed());
    // The same point now hits the button, which proves that the earlier zero came from the
    // advertisement and not from a tap that missed.
    ui.Tap(middle);
    EXPECT_EQ(gameTaps, 1);
}

TEST_F(SimulatedAds, AFailedShowReportsItsMessageAndShowsNothing) {
    RewardedAd rewarded(*net, "r");
    Watch(rewarded);
    Call([&] { rewarded.Show(); });  // not loaded
    ui.Frame();
    ASSERT_EQ(events.size(), 1u);
    // Searching backwards from position 0 matches only at the start, so this checks the prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(events[0].rfind("failed to show: ", 0), 0u);

    InterstitialAd interstitial(*net, "i");
    Loaded(rewarded);
    Loaded(interstitial);
    // Set after both loads, so it must be read when the advertisement is shown.
    settings.Set("ads.sim.show_error", "Internal error");
    LogCapture log;
    Call([&] {
        rewarded.Show();
        interstitial.Show();
    });
    Seconds(1);
    EXPECT_EQ(events, Events{"failed to show: Internal error"});
    EXPECT_TRUE(log.Contains("Internal error"));  // interstitials have no such event
    EXPECT_FALSE(net->IsShowingFullScreen());
}

TEST_F(SimulatedAds, TheBannerStripShowsAtTheBottomWhileLoadedAndShown) {
    BannerView banner(*net, "b", AdSize::SmartBanner, AdPosition::Bottom);
    Watch(banner);
    Call([&] { banner.LoadAd({}); });
    EXPECT_EQ(net->VisibleBanner(), nullptr);
    Seconds(0.6);
    EXPECT_EQ(events, Events{"loaded"});
    GameObject* strip = net->VisibleBanner();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(Texts(*strip), std::vector<std::string>{"Test ad"});
    const UIRect rect = strip->GetComponent<RectTransform>()->ScreenRect();
    // Screen y runs down, so y plus height is the strip's lower edge; it must meet the bottom of
    // the 1080 by 1920 screen.
    EXPECT_NEAR(rect.y + rect.height, 1920, 1);
    EXPECT_NEAR(rect.width, 1080, 1);
    // A higher sorting order keeps the strip in front of the game's own canvas.
    EXPECT_GT(strip->GetComponent<RectTransform>()->GetCanvas()->sortingOrder,
              ui.canvas->sortingOrder);

    Call([&] { banner.Hide(); });
    EXPECT_EQ(net->VisibleBanner(), nullptr);
    Call([&] { banner.Show(); });
    // Hiding keeps the strip: showing the banner again brings back the same object, without a new
    // load.
    EXPECT_EQ(net->VisibleBanner(), strip);

    Call([&] {
        banner.LoadAd({});  // a reload in flight...
        banner.Destroy();   // ...brings nothing once the banner is gone
    });
    EXPECT_EQ(net->VisibleBanner(), nullptr);
    Seconds(1);
    EXPECT_EQ(events, Events{"loaded"});
    EXPECT_EQ(net->VisibleBanner(), nullptr);
}

TEST_F(SimulatedAds, AHandleMayBeReplacedFromItsOwnCloseEvent) {
    settings.Set("ads.sim.viewer", "watch");
    settings.Set("ads.sim.duration", 1);
    auto ad = std::make_unique<RewardedAd>(*net, "r");
    Loaded(*ad);
    // Replaces the close handler that Loaded installed, so it has to be assigned after that call.
    ad->OnAdClosed = [&] {
        Note("closed");
        // The game asks for the next advertisement right here, freeing the one that called.
        ad = std::make_unique<RewardedAd>(*net, "r");
        // The handler still uses its captures here, after the advertisement that stored it has
        // been freed, so whoever calls it must keep it alive until it returns.
        Watch(*ad);
        ad->LoadAd({});
    };
    Call([&] { ad->Show(); });
    // Covers the countdown of 1 s and then the new load, which Loaded expects to finish within 0.6
    // s: 1.6 s in all.
    Seconds(2);
    EXPECT_EQ(events, (Events{"opening", "reward 10 coins", "closed", "loaded"}));
    EXPECT_TRUE(ad->IsLoaded());
}

}  // namespace
