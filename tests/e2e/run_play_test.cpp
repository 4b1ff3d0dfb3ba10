// A minute of play, headless: Go from the main menu, then a finger sweeping the penguin from side
// to side while the HUD counts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class RunPlay : public testsupport::HeadlessGame {
protected:
    // The number a HUD counter shows ("845 m" reads as 845).
    static int Counter(const json& dump, const std::string& counter) {
        const auto label = Find(dump, "GamePlay/" + counter + "/txtValue");
        if (!label) return -1;
        return std::stoi(label->value("text", "-1"));
    }
    // A drag that sweeps across the lower screen and back for `seconds`, from `start`.
    static std::string Sweep(double start, double seconds) {
        std::string script = std::to_string(start) + " down 270 760\n";
        const double xs[] = {270, 120, 60, 200, 340, 480, 420, 270};
        int step = 0;
        for (double t = start + 0.25; t < start + seconds; t += 0.25, ++step) {
            const double y = 700 + 60 * ((step / 3) % 2);
            script += std::to_string(t) + " move " + std::to_string(xs[step % 8]) + " " +
                      std::to_string(y) + "\n";
        }
        return script + std::to_string(start + seconds) + " up 270 760\n";
    }
};

}  // namespace

TEST_F(RunPlay, AMinuteOfSteeringCountsDistanceFishAndGold) {
    Run("", Dump(5.8, "menu.json"), 6);
    const auto go = Find(Load("menu.json"), "btnGo");
    ASSERT_TRUE(go.has_value());
    const std::string script = TapLine(6.0, *go) + Sweep(10.0, 60.0);
    // Blind steering would soon meet an obstacle; QA's switch lets the minute play out.
    Run(script,
        "--set qa.untouchable=true " + Dump(7.5, "start.json") + " " + Dump(71.0, "end.json"),
        71.5);

    const json start = Load("start.json");
    EXPECT_EQ(start["scene"], 2);
    EXPECT_EQ(Counter(start, "fish"), 0);
    EXPECT_EQ(Find(start, "GamePlay/distance/txtValue")->value("text", ""), "0 m");

    const json end = Load("end.json");
    const auto distance = Find(end, "GamePlay/distance/txtValue");
    ASSERT_TRUE(distance.has_value());
    EXPECT_TRUE(distance->value("text", "").ends_with(" m"));
    EXPECT_GT(Counter(end, "distance"), 100);
    EXPECT_GT(Counter(end, "fish"), 0);
    // Every fish pays at least one gold.
    EXPECT_GE(Counter(end, "gold"), Counter(end, "fish"));
}
