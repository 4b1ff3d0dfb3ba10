// The end of a run, headless, as a tester plays it: the penguin is hit, a simulated
// advertisement revives it or not, and the game-over tally pays into the stored profile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class RunResults : public testsupport::HeadlessGame {
protected:
    static constexpr double kGo = 6.0;
    // The penguin flies in for two seconds; left alone, it is hit well within a minute.
    static constexpr double kFirstLook = kGo + 2;
    static constexpr double kLastLook = kGo + 60;
    static constexpr const char* kOffer = "DialogueContinuePlay";

    // Each step replays the run from a new profile, so that the games counted by earlier
    // steps bring no interstitial in between.
    void Replay(const std::string& script, const std::string& captures, double quitAfter) {
        std::filesystem::remove_all(dir.path / "data");
        Run(script, captures, quitAfter);
    }
    std::string Go() {
        Replay("", Dump(5.8, "menu.json"), 6);
        return TapLine(kGo, *Find(Load("menu.json"), "btnGo"));
    }
    static bool Open(const json& dump, const char* dialogue) {
        return Find(dump, dialogue).has_value();
    }
    static json Centre(const json& object) {
        const json& r = object["rect"];
        return {r[0].get<double>() + r[2].get<double>() / 2,
                r[1].get<double>() + r[3].get<double>() / 2};
    }
    int Stored(const char* key) {
        auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
        const json profile = json::parse(store->GetString("skull"), nullptr, false);
        return profile.is_object() ? profile.value(key, -1) : -1;
    }
    int StoredGold() { return Stored("user_Gold"); }
    // The first of the moments `from`, `from + step`, ... up to `to` whose dump shows
    // `dialogue`, or -1; one replay of `script`.
    double FirstShowing(const std::string& script, const std::string& settings,
                        const char* dialogue, double from, double to, double step) {
        const int last = static_cast<int>(std::lround((to - from) / step));
        auto name = [](int i) { return "look" + std::to_string(i) + ".json"; };
        std::string dumps;
        for (int i = 0; i <= last; ++i) {
            std::filesystem::remove(dir.path / name(i));
            dumps += Dump(from + step * i, name(i).c_str()) + " ";
        }
        Replay(script, settings + dumps, to + 0.05);
        for (int i = 0; i <= last; ++i) {
            if (Open(Load(name(i).c_str()), dialogue)) return from + step * i;
        }
        return -1;
    }
    // The game time at which the offer has just opened (to within 0.05 s), or -1: a look every
    // half second of the run, then every 0.05 s over the half second before the first sight.
    double OfferOpens(const std::string& script, const std::string& settings) {
        const double seen = FirstShowing(script, settings, kOffer, kFirstLook, kLastLook, 0.5);
        if (seen < 0) return -1;
        return FirstShowing(script, settings, kOffer, seen - 0.45, seen, 0.05);
    }
    // The continue button of the offer that opened at `opened`, once it has finished opening.
    std::optional<json> ContinueButton(const std::string& script, const std::string& settings,
                                       double opened) {
        Replay(script, settings + Dump(opened + 0.8, "offer.json"), opened + 0.85);
        return Find(Load("offer.json"), "btnContinue");
    }
    static std::string At(double seconds) { return std::to_string(seconds); }
    static double Distance(const json& dump) {
        const auto label = Find(dump, "GamePlay/distance/txtValue");
        return label ? std::stod(label->value("text", "-1")) : -1;
    }
};

}  // namespace

TEST_F(RunResults, WatchedRevivalThenAHitWithinTenSecondsThenDoubledGoldGoesHome) {
    const std::string go = Go();
    const std::string watch = "--set ads.sim.viewer=watch ";
    const double opened = OfferOpens(go, watch);
    ASSERT_GT(opened, 0) << "the penguin was not hit";
    const auto offer = ContinueButton(go, watch, opened);
    ASSERT_TRUE(offer.has_value());
    const double tap = opened + 1;
    std::string script = go + TapLine(tap, *offer);

    // Revived when the advertisement closes, and shielded for three seconds; then a look at
    // what falls toward it.
    const double look = tap + 9;
    Replay(script, watch + Dump(look, "revived.json"), look + 0.1);
    const json revived = Load("revived.json");
    EXPECT_FALSE(Open(revived, "DialogueContinuePlay"));
    const auto board = Find(revived, "Surf");
    ASSERT_TRUE(board.has_value()) << "the penguin was not revived";
    const json penguin = Centre(*board);
    std::optional<json> target;
    for (const json& o : revived["objects"]) {
        if (o.value("tag", "") != "obstacle" || !o.contains("rect")) continue;
        const json at = Centre(o);
        const double above = penguin[1].get<double>() - at[1].get<double>();
        // In the next few seconds of falling, and on the screen.
        if (above > 80 && above < 450 && at[0] > 40 && at[0] < 500) target = at;
    }
    ASSERT_TRUE(target.has_value()) << "nothing falls toward the penguin";
    // Steer under it and wait: a hit within ten seconds of the revival ends the run at once.
    script += At(look + 0.1) + " down " + At(penguin[0].get<double>()) + " 760\n" + At(look + 0.3) +
              " move " + At((*target)[0].get<double>()) + " 760\n";
    std::string dumps;
    for (int i = 0; i < 24; ++i) {
        dumps += Dump(look + 1 + 0.25 * i, ("t" + std::to_string(i) + ".json").c_str()) + " ";
    }
    Replay(script, watch + dumps, look + 7.1);
    double over = -1;
    for (int i = 0; i < 24 && over < 0; ++i) {
        const json t = Load(("t" + std::to_string(i) + ".json").c_str());
        EXPECT_FALSE(Open(t, kOffer)) << "no offer within ten seconds";
        if (Open(t, "DialogueGameOver")) over = look + 1 + 0.25 * i;
    }
    ASSERT_GT(over, 0) << "the steered penguin was not hit";

    // The tally has counted up after 2 s; double it with a watched advertisement, go home.
    const double tally = over + 2.5;
    Replay(script, watch + Dump(tally, "tally.json"), tally + 0.1);
    const json counted = Load("tally.json");
    const int total = std::stoi(Find(counted, "total/txtValue")->value("text", "-1"));
    script += TapLine(tally + 0.2, *Find(counted, "btnDouble"));
    const double doubled = tally + 0.2 + 5 + 1;  // the advertisement's countdown, then the count
    Replay(script, watch + Dump(doubled, "doubled.json"), doubled + 0.1);
    const json twice = Load("doubled.json");
    EXPECT_EQ(Find(twice, "total/txtValue")->value("text", ""), std::to_string(2 * total));
    script += TapLine(doubled + 0.2, *Find(twice, "btnHome"));
    Replay(script, watch + Dump(doubled + 4.5, "home.json"), doubled + 5);
    EXPECT_EQ(Load("home.json")["scene"], 1);
    EXPECT_EQ(StoredGold(), 1000 + 2 * total);
}

TEST_F(RunResults, ClosingTheAdvertisementEarlyEndsTheRun) {
    const std::string go = Go();
    const std::string early = "--set ads.sim.viewer=close_early --set ads.sim.close_after=1 ";
    const double opened = OfferOpens(go, early);
    ASSERT_GT(opened, 0) << "the penguin was not hit";
    const auto offer = ContinueButton(go, early, opened);
    ASSERT_TRUE(offer.has_value());
    const double tap = opened + 1;
    Replay(go + TapLine(tap, *offer), early + Dump(tap + 2.5, "after.json"), tap + 2.6);
    const json after = Load("after.json");
    EXPECT_TRUE(Open(after, "DialogueGameOver"));
    EXPECT_FALSE(Open(after, kOffer));
}

TEST_F(RunResults, ATapOnContinueJustAfterTheCountdownEndedCountsTheGameOnce) {
    const std::string go = Go();
    const std::string noFill = "--set ads.sim.fill=false ";
    const double opened = OfferOpens(go, noFill);
    ASSERT_GT(opened, 0) << "the penguin was not hit";
    // The count ends five seconds after the opening; the offer is still closing a little later.
    const double late = opened + 5.1;
    Replay(go, noFill + Dump(late, "closing.json"), late + 0.05);
    const auto button = Find(Load("closing.json"), "btnContinue");
    ASSERT_TRUE(button.has_value()) << "the offer had already gone";
    Replay(go + TapLine(late, *button), noFill + Dump(late + 3, "after.json"), late + 3.1);
    const json after = Load("after.json");
    EXPECT_TRUE(Open(after, "DialogueGameOver"));
    EXPECT_FALSE(Open(after, kOffer));
    EXPECT_EQ(Stored("gamePlayed"), 1);  // saved by the quit
}

TEST_F(RunResults, TheBackKeyDuringTheRevivalAdvertisementIsTheAdvertisements) {
    const std::string go = Go();
    const std::string watch = "--set ads.sim.viewer=watch ";
    const double opened = OfferOpens(go, watch);
    ASSERT_GT(opened, 0) << "the penguin was not hit";
    const auto button = ContinueButton(go, watch, opened);
    ASSERT_TRUE(button.has_value());
    // The advertisement shows for five seconds from the tap; the key comes in the middle.
    const std::string script =
        go + TapLine(opened + 1, *button) + std::to_string(opened + 3) + " key escape\n";
    Replay(script, watch + Dump(opened + 8, "revived.json") + " " + Dump(opened + 9, "later.json"),
           opened + 9.1);
    const json revived = Load("revived.json");
    for (const char* dialogue : {"DialoguePause", kOffer, "DialogueGameOver"}) {
        EXPECT_FALSE(Open(revived, dialogue)) << dialogue;
    }
    EXPECT_TRUE(Find(revived, "Surf").has_value());
    EXPECT_GT(Distance(Load("later.json")), Distance(revived));  // not paused
}
