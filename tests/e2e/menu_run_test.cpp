// Plays the menus headless the way a tester would: finds the buttons in the UI dump, taps their
// centres with a script, and checks what the next dump shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

// Drives the menus in rounds: Run plays a script and writes a UI dump, Load and Find look up a
// button in it, and TapLine turns that button into the next script line. Each Run plays the script
// from its beginning, so earlier taps stay in the string and new ones are added after them with
// later times. Dumps are timed shortly after the tap whose effect they show.
class MenuRun : public testsupport::HeadlessGame {};

}  // namespace

TEST_F(MenuRun, TapsFoundInTheDumpOpenAndCloseTheSettingsAndTheBackKeyAsksToQuit) {
    Run("", Dump(5.8, "menu.json"), 6);
    const json menu = Load("menu.json");
    for (const char* button : {"btnGo", "btnShop", "btnRank", "btnQuest", "btnBag", "btnPenguin",
                               "btnSettings", "btnShopGold", "btnShopDiamond"}) {
        auto b = Find(menu, button);
        ASSERT_TRUE(b.has_value()) << button;
        EXPECT_TRUE(b->value("interactable", false)) << button;
    }
    const auto gold = Find(menu, "txtValue");
    ASSERT_TRUE(gold.has_value());
    EXPECT_EQ(gold->value("text", ""), "1000");

    // The settings open from the top bar; their close button shrinks them away again.
    std::string script = TapLine(6.0, *Find(menu, "btnSettings"));
    Run(script,
        Dump(6.8, "settings.json") + " --screenshot 6.8:" + (dir.path / "settings.png").string(),
        7);
    const json settings = Load("settings.json");
    auto dialog = Find(settings, "DialogueSetting");
    ASSERT_TRUE(dialog.has_value());
    // The default is the failing answer: a missing field counts as true here, and as false in the
    // checks that expect true.
    EXPECT_FALSE(Find(settings, "btnGo")->value("interactable", true));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "settings.png"));

    auto close = Find(settings, "btnClose");
    ASSERT_TRUE(close.has_value());
    // The close tap at 7.0 and the escape key at 8.0 are kept apart so that the dump at 7.8 shows
    // the menu between them, and the key arrives with no settings dialogue open.
    script += TapLine(7.0, *close) + "8.0 key escape\n";
    Run(script, Dump(7.8, "closed.json") + " " + Dump(8.8, "quit.json"), 9);
    const json closed = Load("closed.json");
    EXPECT_FALSE(Find(closed, "DialogueSetting").has_value());
    EXPECT_TRUE(Find(closed, "btnGo")->value("interactable", false));
    EXPECT_TRUE(Find(Load("quit.json"), "DialogueQuit").has_value());
}

TEST_F(MenuRun, GoLeavesTheMenusForTheRunScene) {
    Run("", Dump(5.8, "menu.json"), 6);
    const std::string script = TapLine(6.0, *Find(Load("menu.json"), "btnGo"));
    // Half a second after the tap the new scene is already current while its Loading object is
    // still present.
    Run(script, Dump(6.5, "run.json"), 7);
    const json run = Load("run.json");
    EXPECT_EQ(run["scene"], 2);
    EXPECT_FALSE(Find(run, "TopBar").has_value());
    EXPECT_TRUE(Find(run, "Loading").has_value());
}

TEST_F(MenuRun, EverythingFitsOnTallAndWideScreens) {
    for (const char* size : {"540x960", "1080x1920", "1920x1080"}) {
        Run("", Dump(5.8, "menu.json"), 6, size);
        const json menu = Load("menu.json");
        int width = 0;
        int height = 0;
        // The expected bounds come from the size flag itself: "540x960" gives width 540 and height
        // 960.
        std::sscanf(size, "%dx%d", &width, &height);
        for (const json& o : menu["objects"]) {
            // Only objects with a rectangle and a name starting with "btn" are checked; rfind at
            // position 0 is a prefix test.
            if (!o.contains("rect") || o.value("name", "").rfind("btn", 0) != 0) continue;
            // The rectangle is x, y, width, height. At 540 wide, a button at x 500 may be at most
            // 40 wide.
            const json& r = o["rect"];
            EXPECT_GE(r[0].get<double>(), 0) << size << " " << o["name"];
            EXPECT_GE(r[1].get<double>(), 0) << size << " " << o["name"];
            EXPECT_LE(r[0].get<double>() + r[2].get<double>(), width) << size << " " << o["name"];
            EXPECT_LE(r[1].get<double>() + r[3].get<double>(), height) << size << " " << o["name"];
        }
    }
}
