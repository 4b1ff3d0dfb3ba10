// The chest's rewards survive a kill during their flight to the bag, and are never paid twice:
// the game is stopped dead (no quit save) while the rewards fly, then started again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/game_process.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class TreasureKill : public testsupport::HeadlessGame {
protected:
    std::string Game(const std::string& extra) const {
        return "--headless --seed 3 --size 540x960 --set \"clock.start=2026-12-22 19:30:05\" "
               "--data-dir " +
               (dir.path / "data").string() + " " + extra;
    }
    json StoredProfile() const {
        auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
        return json::parse(store->GetString("skull"), nullptr, false);
    }
    std::string Stored(const char* key) const {
        auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
        return store->GetString(key);
    }
};

}  // namespace

TEST_F(TreasureKill, RewardsPaidAtTheOpeningSurviveAKillAndArePaidOnce) {
    testsupport::RunGame(
        Game("--quit-after 5.9 --dump-ui 5.8:" + (dir.path / "menu.json").string()));
    const std::optional<json> chest = Find(Load("menu.json"), "TreasureChest/btnChest");
    ASSERT_TRUE(chest.has_value());
    const json before = StoredProfile();
    ASSERT_TRUE(before.is_object());

    // Rewards leave the chest 0.5 s apart and then fly to the bag: stop dead in the middle.
    const auto script = dir.Write("script.txt", TapLine(6.0, *chest));
    const testsupport::RunResult killed =
        testsupport::RunGame(Game("--script " + script.string() + " --set qa.kill_after=6.9"));
    EXPECT_NE(killed.exitCode, 0) << "the game was stopped dead";
    EXPECT_NE(killed.output.find("qa.kill_after"), std::string::npos) << killed.output;
    const json paid = StoredProfile();
    ASSERT_TRUE(paid.is_object());
    const int gold = paid["user_Gold"].get<int>() - before["user_Gold"].get<int>();
    const int diamonds = paid["user_Diamond"].get<int>() - before["user_Diamond"].get<int>();
    EXPECT_GT(gold + diamonds, 0) << "the rewards were stored when the chest opened";
    EXPECT_FALSE(Stored("LastChestOpen").empty());

    // Started again, the chest is waiting and the wallet holds the rewards once.
    testsupport::RunGame(
        Game("--quit-after 6.5 --dump-ui 6.4:" + (dir.path / "again.json").string()));
    const json again = StoredProfile();
    EXPECT_EQ(again["user_Gold"], paid["user_Gold"]);
    EXPECT_EQ(again["user_Diamond"], paid["user_Diamond"]);
    const std::optional<json> waiting = Find(Load("again.json"), "TreasureChest/btnChest");
    ASSERT_TRUE(waiting.has_value());
}
