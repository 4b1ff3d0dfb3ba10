// A player's first purchase through the binary: the shop from the menu, a board bought with gold
// after the confirmation, worn from the bag, and seen under the penguin in the run; then the
// stored profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class ShopBagRun : public testsupport::HeadlessGame {
protected:
    // Plays the script so far, dumps at `dumpAt`, and adds a tap on `name` as it is shown then.
    void TapFromDump(std::string& script, double dumpAt, double tapAt, const char* name) {
        Run(script, Dump(dumpAt, "step.json"), dumpAt + 0.05);
        const std::optional<json> object = Find(Load("step.json"), name);
        ASSERT_TRUE(object.has_value()) << name << " at " << dumpAt;
        script += TapLine(tapAt, *object);
    }
};

}  // namespace

TEST_F(ShopBagRun, ABoardBoughtWithGoldIsWornFromTheBagInTheRunAndStored) {
    std::string script;
    TapFromDump(script, 5.8, 6.0, "btnShop");
    TapFromDump(script, 7.0, 7.2, "Offer_surf_gold_1/info/btnBuy");
    TapFromDump(script, 8.0, 8.2, "DialogueBuy/panel/btnYes");
    TapFromDump(script, 9.0, 9.2, "Shop/panel/frame/btnBack");
    TapFromDump(script, 10.2, 10.4, "btnBag");
    TapFromDump(script, 11.4, 11.6, "content/surf_gold_1");
    TapFromDump(script, 12.0, 12.2, "Bag/slider/panel/btnBack");
    TapFromDump(script, 13.2, 13.4, "btnGo");
    Run(script, Dump(17.0, "run.json"), 17.1);
    const json run = Load("run.json");
    EXPECT_EQ(run["scene"], 2);
    bool boardShown = false;
    for (const json& o : run["objects"]) {
        boardShown = boardShown || (o.value("sprite", "") == "surf_gold_1" &&
                                    o.value("path", "").find("Player") != std::string::npos);
    }
    EXPECT_TRUE(boardShown) << "the run's penguin rides the bought board";

    auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
    const json profile = json::parse(store->GetString("skull"), nullptr, false);
    ASSERT_TRUE(profile.is_object());
    EXPECT_EQ(profile["user_Gold"], 1000 - 150);
    EXPECT_EQ(profile["surfID"], "surf_gold_1");
    const json bag = profile["itemsInBag"];
    EXPECT_EQ(std::count(bag.begin(), bag.end(), "surf_gold_1"), 1);
}
