/*
 * Checks that the dumped scene can be used to steer the game: the middle of a dumped rectangle,
 * tapped as it stands, must click the button it belongs to. For each screen shape a new world gets
 * a button near the bottom edge and a half-scaled dialogue with a disabled button. The dump is
 * taken once after a frame, and the taps then use its pixel rectangles without further conversion.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scene_dump.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"

using namespace platform;
using uitest::Box;
using uitest::UIWorld;

namespace {

const nlohmann::ordered_json* FindEntry(const nlohmann::ordered_json& dump,
                                        const std::string& name) {
    for (const auto& o : dump["objects"]) {
        // The pointer leads into `dump`, so the caller must keep the dump alive while using it.
        // With equal names the first entry wins.
        if (o["name"] == name) return &o;
    }
    return nullptr;
}

}  // namespace

TEST(UISceneDump, ATapAtTheMiddleOfADumpedRectClicksThatButtonOnEveryScreenShape) {
    struct Screen {
        int width, height;
    };
    for (const Screen screen : {Screen{540, 960}, Screen{1080, 1920}, Screen{1920, 1080}}) {
        const std::string what = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        UIWorld ui(screen.width, screen.height);
        RectTransform& go =
            ui.Make("btnGo", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 200}, {400, 160}});
        go.Object().AddComponent<Image>().sprite = "btnGo_0";
        int goes = 0;
        go.Object().AddComponent<Button>().AddListener([&] { ++goes; });
        ui.Make("txtGo", Box({0, 0}, {300, 100}), &go.Object())
            .Object()
            .AddComponent<TextLabel>()
            .SetText("GO");
        // A dialogue half way through its opening animation, with its own button.
        RectTransform& dialog = ui.Make("DialogRevive", Box({0, 300}, {800, 600}));
        dialog.GetTransform().localScale = {0.5f, 0.5f, 1};
        RectTransform& close =
            ui.Make("btnClose", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {120, 120}}, &dialog.Object());
        close.Object().AddComponent<Image>();
        auto& closeButton = close.Object().AddComponent<Button>();
        int closes = 0;
        closeButton.AddListener([&] { ++closes; });
        // Disabled before the dump is made, so that the entry has to say so.
        closeButton.SetInteractable(false);
        ui.Frame();

        const auto dump = SceneDump::Make(ui.world, screen.width, screen.height);
        const auto* entry = FindEntry(dump, "btnGo");
        ASSERT_NE(entry, nullptr) << what;
        EXPECT_EQ((*entry)["sprite"], "btnGo_0") << what;
        EXPECT_EQ((*entry)["interactable"], true) << what;
        ASSERT_EQ((*entry)["rect"].size(), 4u) << what;
        const auto& r = (*entry)["rect"];
        const float x = r[0], y = r[1], w = r[2], h = r[3];
        // The canvas scale worked out independently of the canvas. On 1920x1080 it is 0.5625, so
        // the button is 225 pixels wide and its lower edge lies at 1080 - 112.5 = 967.5.
        const float s = std::min(screen.width / 1080.0f, screen.height / 1920.0f);
        EXPECT_NEAR(w, 400 * s, 0.01f) << what;
        EXPECT_NEAR(y + h, screen.height - 200 * s, 0.01f) << what;  // 200 units above the bottom
        EXPECT_EQ(FindEntry(dump, "txtGo")->at("text"), "GO") << what;
        // The label has no button of its own, so the key is left out rather than set to false.
        EXPECT_FALSE(FindEntry(dump, "txtGo")->contains("interactable")) << what;

        // The label lies over the middle of the button, yet the tap must still count as a click on
        // it.
        ui.Tap({x + w / 2, y + h / 2});
        EXPECT_EQ(goes, 1) << what;
        // Two pixels past the right edge must miss, so the dumped rectangle is not too small.
        ui.Tap({x + w + 2, y + h / 2});
        EXPECT_EQ(goes, 1) << what;

        const auto* closeEntry = FindEntry(dump, "btnClose");
        ASSERT_NE(closeEntry, nullptr) << what;
        EXPECT_EQ((*closeEntry)["interactable"], false) << what;
        // The dialogue's scale counts too: 120 * 0.5 = 60 units.
        EXPECT_NEAR(static_cast<float>((*closeEntry)["rect"][2]), 60 * s, 0.01f) << what;
        // The dump is a snapshot: the entry still says false, but its rectangle holds because
        // nothing has moved.
        closeButton.SetInteractable(true);
        const auto& c = (*closeEntry)["rect"];
        ui.Tap({static_cast<float>(c[0]) + static_cast<float>(c[2]) / 2,
                static_cast<float>(c[1]) + static_cast<float>(c[3]) / 2});
        EXPECT_EQ(closes, 1) << what;
    }
}
