// Switches the language in the settings as a player would, plays a run, comes back to the menu,
// and reads what the screens and the stored profile say.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class LanguageRun : public testsupport::HeadlessGame {
protected:
    // The script so far, then a tap on `name` as the dump taken at `dumpAt` shows it.
    void TapFromDump(std::string& script, double dumpAt, double tapAt, const char* name,
                     double quitAfter) {
        Run(script, Dump(dumpAt, "step.json"), quitAfter);
        const std::optional<json> object = Find(Load("step.json"), name);
        ASSERT_TRUE(object.has_value()) << name << " at " << dumpAt;
        script += TapLine(tapAt, *object);
    }
    std::string Text(const json& dump, const char* name) {
        const std::optional<json> object = Find(dump, name);
        return object ? object->value("text", "") : "";
    }
};

}  // namespace

TEST_F(LanguageRun, VietnameseChosenInTheSettingsStaysThroughARunAndIsStored) {
    std::string script;
    TapFromDump(script, 5.8, 6.0, "btnSettings", 6);
    TapFromDump(script, 6.8, 7.0, "m_Drop", 7);
    TapFromDump(script, 7.4, 7.6, "Item 1", 7.5);
    Run(script, Dump(8.0, "settings.json"), 8.1);
    const json settings = Load("settings.json");
    EXPECT_EQ(Text(settings, "DialogueSetting/panel/header/txtTitle"), "Cài đặt");
    // What is on screen behind the dialogue follows at once.
    EXPECT_EQ(Text(settings, "btnGo/txtGo"), "CHƠI");

    TapFromDump(script, 8.1, 8.3, "btnClose", 8.2);
    TapFromDump(script, 9.2, 9.4, "btnGo", 9.3);
    script += "14.0 key escape\n";  // the pause dialogue
    TapFromDump(script, 14.8, 15.0, "btnExit", 14.9);
    Run(script, Dump(20.0, "back.json"), 20.1);
    const json back = Load("back.json");
    EXPECT_EQ(back["scene"], 1);
    EXPECT_EQ(Text(back, "btnShop/txtCaption"), "Cửa hàng");
    EXPECT_EQ(Text(back, "btnGo/txtGo"), "CHƠI");

    auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
    const json profile = json::parse(store->GetString("skull"), nullptr, false);
    ASSERT_TRUE(profile.is_object());
    EXPECT_EQ(profile["country"], 1);
}
