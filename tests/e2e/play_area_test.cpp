// A wide window, headless: Go from the main menu, then a finger dragging the penguin hard to each
// side and up. It stays in the portrait column where obstacles and fish fall, whole and below
// the HUD, however much room the window has beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class PlayArea : public testsupport::HeadlessGame {
protected:
    struct Box {
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    };
    // The screen box around every drawn part of the penguin (its board, body, scarf and hat).
    static Box Penguin(const json& dump) {
        Box box;
        for (const json& o : dump["objects"]) {
            if (!o.value("path", "").starts_with("Player/") || !o.contains("rect")) continue;
            const json& r = o["rect"];
            box.left = std::min(box.left, r[0].get<double>());
            box.top = std::min(box.top, r[1].get<double>());
            box.right = std::max(box.right, r[0].get<double>() + r[2].get<double>());
            box.bottom = std::max(box.bottom, r[1].get<double>() + r[3].get<double>());
        }
        return box;
    }
    // The lowest edge of the HUD's counters and pause button on the screen.
    static double HudBottom(const json& dump) {
        double lowest = 0;
        for (const char* name : {"fish", "gold", "distance", "btnPause"}) {
            const auto o = Find(dump, std::string("GamePlay/") + name);
            if (o)
                lowest =
                    std::max(lowest, (*o)["rect"][1].get<double>() + (*o)["rect"][3].get<double>());
        }
        return lowest;
    }
    static std::string Drag(double at, double x0, double y0, double x1, double y1) {
        return std::to_string(at) + " down " + std::to_string(x0) + " " + std::to_string(y0) +
               "\n" + std::to_string(at + 0.1) + " move " + std::to_string(x1) + " " +
               std::to_string(y1) + "\n" + std::to_string(at + 1.6) + " up " + std::to_string(x1) +
               " " + std::to_string(y1) + "\n";
    }
};

}  // namespace

TEST_F(PlayArea, AHardDragToEachSideOfAWideWindowEndsAtTheEdgeOfTheColumn) {
    const std::string size = "1280x720";
    Run("", Dump(5.8, "menu.json"), 6, size);
    const auto go = Find(Load("menu.json"), "btnGo");
    ASSERT_TRUE(go.has_value());
    // Each drag crosses the whole window, far more than the column is wide.
    const std::string script = TapLine(6.0, *go) + Drag(9.0, 640, 600, 1275, 600) +
                               Drag(11.0, 640, 600, 5, 600) + Drag(13.0, 640, 700, 640, 5);
    Run(script,
        "--set qa.untouchable=true " + Dump(10.5, "right.json") + " " + Dump(12.5, "left.json") +
            " " + Dump(14.5, "up.json"),
        15, size);

    // The column is the width a 9:16 screen of this height shows, in the middle of the window.
    const double columnLeft = 640 - 720 * 9.0 / 16 / 2;
    const double columnRight = 640 + 720 * 9.0 / 16 / 2;
    const Box right = Penguin(Load("right.json"));
    EXPECT_LE(right.right, columnRight);
    EXPECT_GT(right.right, columnRight - 25);  // it went all the way, not a little
    const Box left = Penguin(Load("left.json"));
    EXPECT_GE(left.left, columnLeft);
    EXPECT_LT(left.left, columnLeft + 25);
    const json upDump = Load("up.json");
    const Box up = Penguin(upDump);
    EXPECT_GE(up.top, HudBottom(upDump));
    EXPECT_LT(up.top, HudBottom(upDump) + 25);
    EXPECT_GE(up.left, columnLeft);
    EXPECT_GT(HudBottom(upDump), 0);
}
