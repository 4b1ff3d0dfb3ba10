// The gift box as a player meets it under a fixed clock: its advertisement watched, a lucky chest
// picked, the five-minute wait sat out in game time, a second watch, then the wallet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class GiftBoxRun : public testsupport::HeadlessGame {
protected:
    // Plays the script so far and dumps at `at`.
    json DumpAt(const std::string& script, double at) {
        Run(script, "--set \"clock.start=2026-12-22 19:30:05\" " + Dump(at, "step.json"),
            at + 0.05);
        return Load("step.json");
    }
    void Tap(std::string& script, const json& dump, double at, const char* name) {
        const std::optional<json> object = Find(dump, name);
        ASSERT_TRUE(object.has_value()) << name;
        script += TapLine(at, *object);
    }
    static bool Interactable(const json& dump, const char* name) {
        const std::optional<json> object = Find(dump, name);
        return object && object->value("interactable", false);
    }
    int Wallet() const {
        auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
        const json profile = json::parse(store->GetString("skull"), nullptr, false);
        return profile.is_object()
                   ? profile["user_Gold"].get<int>() * 1000 + profile["user_Diamond"].get<int>()
                   : -1;
    }
};

}  // namespace

TEST_F(GiftBoxRun, TwoWatchesFiveMinutesApartEachOpenALuckyChestThatPays) {
    std::string script;
    json menu = DumpAt(script, 5.8);
    ASSERT_TRUE(Interactable(menu, "GiftBox/btnGiftBox"));
    const int start = Wallet();
    Tap(script, menu, 6.0, "GiftBox/btnGiftBox");

    // The advertisement plays, pays, and the lucky chest opens: pick the middle one, collect.
    json lucky = DumpAt(script, 14.0);
    Tap(script, lucky, 14.2, "DialogueLuckyChest/panel/btnChest_2");
    Tap(script, DumpAt(script, 17.0), 17.2, "DialogueLuckyChest/panel/btnCollect");
    const json waiting = DumpAt(script, 200.0);
    EXPECT_FALSE(Interactable(waiting, "GiftBox/btnGiftBox"));
    EXPECT_FALSE(Find(waiting, "DialogueLuckyChest").has_value());
    const int afterFirst = Wallet();
    EXPECT_GT(afterFirst, start);

    // Five minutes of game time later the box is ready again.
    const json ready = DumpAt(script, 320.0);
    ASSERT_TRUE(Interactable(ready, "GiftBox/btnGiftBox"));
    Tap(script, ready, 320.2, "GiftBox/btnGiftBox");
    Tap(script, DumpAt(script, 328.0), 328.2, "DialogueLuckyChest/panel/btnChest_1");
    Tap(script, DumpAt(script, 331.0), 331.2, "DialogueLuckyChest/panel/btnCollect");
    const json home = DumpAt(script, 333.0);
    EXPECT_FALSE(Find(home, "DialogueLuckyChest").has_value());
    EXPECT_TRUE(Interactable(home, "btnGo"));
    EXPECT_GT(Wallet(), afterFirst);
}
