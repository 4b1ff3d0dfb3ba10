/*
 * Taps a toggle through the UI test world and checks that its state, its checkmark object and its
 * change listener stay in step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "tests/platform/ui_test_fixture.h"

using namespace platform;
using uitest::Box;
using uitest::CenterOf;
using uitest::UIWorld;

TEST(UIToggle, EachClickFlipsItAndTheCheckmarkFollows) {
    UIWorld ui;
    RectTransform& rect = ui.Make("tglMusic", Box({0, 0}, {120, 120}));
    rect.Object().AddComponent<Image>();
    auto& toggle = rect.Object().AddComponent<Toggle>();
    RectTransform& mark = ui.Make("Checkmark", Box({0, 0}, {80, 80}), &rect.Object());
    toggle.graphic = &mark.Object().AddComponent<Image>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    ui.Frame();
    EXPECT_FALSE(mark.Object().ActiveSelf());

    ui.Tap(CenterOf(rect));
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(mark.Object().ActiveSelf());
    // The mark sits centred on the toggle, so this is the same screen point as before, now covered
    // by the active checkmark.
    ui.Tap(CenterOf(mark));  // the checkmark passes the tap to its toggle
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(mark.Object().ActiveSelf());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    toggle.SetIsOn(true, false);  // from the saved settings: no listener
    EXPECT_TRUE(mark.Object().ActiveSelf());
    toggle.SetIsOn(true);  // no change: no listener
    toggle.SetInteractable(false);
    ui.Tap(CenterOf(rect));
    EXPECT_TRUE(toggle.IsOn());
    // Still the two taps from above: the silent set, the set to the same value and the tap while
    // not interactable added nothing.
    EXPECT_EQ(seen.size(), 2u);
}
