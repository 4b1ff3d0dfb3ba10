/*
 * Sends mouse and touch events through the UI and counts which button's listeners run. Two buttons
 * lie side by side; single tests add panels, labels, a third button or a second canvas over them
 * to see who takes a tap. Presses and releases are sent separately where the state in between
 * matters. Click counts add up within a test unless it resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"

using namespace platform;
using uitest::Box;
using uitest::CenterOf;
using uitest::UIWorld;

namespace {

// Two buttons side by side; each counts its clicks.
struct TwoButtons : ::testing::Test {
    // Comes first because the initialisers of both buttons already create objects in it. The
    // listeners are added last, in the constructor body, when the counters exist.
    UIWorld ui;
    Button& a = MakeButton("A", {-200, 0});
    Button& b = MakeButton("B", {200, 0});
    int clicksA = 0;
    int clicksB = 0;

    TwoButtons() {
        a.AddListener([this] { ++clicksA; });
        b.AddListener([this] { ++clicksB; });
    }
    Button& MakeButton(const std::string& name, Vector2 at, GameObject* parent = nullptr) {
        RectTransform& rect = ui.Make(name, Box(at, {300, 150}), parent);
        // The image is the graphic that a tap hits; the button on the same object then reacts.
        rect.Object().AddComponent<Image>();
        return rect.Object().AddComponent<Button>();
    }
    Vector2 At(const Component& c) const {
        return CenterOf(*c.Object().GetComponent<RectTransform>());
    }
};

}  // namespace

TEST_F(TwoButtons, ClicksOnlyWhenReleasedOnThePressedInteractableButton) {
    struct Case {
        const char* what;
        char press, release;
        bool disableBeforeRelease;
        int expectA, expectB;
    };
    const Case cases[] = {
        {"press A, release A", 'A', 'A', false, 1, 0},
        {"press A, release B", 'A', 'B', false, 0, 0},
        {"press B, release A", 'B', 'A', false, 0, 0},
        {"press A, disabled, release A", 'A', 'A', true, 0, 0},
        {"press on nothing, release A", '-', 'A', false, 0, 0},
    };
    for (const Case& c : cases) {
        clicksA = clicksB = 0;
        // The fourth case leaves A disabled. Without this, the fifth would pass for the wrong
        // reason.
        a.SetInteractable(true);
        const auto where = [&](char which) {
            // Any other letter gives a point between the two columns and far below both buttons.
            return which == 'A' ? At(a) : which == 'B' ? At(b) : Vector2{540, 1700};
        };
        ui.Down(where(c.press));
        if (c.disableBeforeRelease) a.SetInteractable(false);
        ui.Up(where(c.release));
        EXPECT_EQ(clicksA, c.expectA) << c.what;
        EXPECT_EQ(clicksB, c.expectB) << c.what;
    }
}

TEST_F(TwoButtons, ADownAndUpInOneFrameAndATouchAreTapsToo) {
    const Vector2 at = At(a);
    // Events must be handled one after another: comparing only the button state at the end of the
    // frame would miss this tap.
    ui.Frame(UIWorld::Mouse(SDL_MOUSEMOTION, at), UIWorld::Mouse(SDL_MOUSEBUTTONDOWN, at),
             UIWorld::Mouse(SDL_MOUSEBUTTONUP, at));
    EXPECT_EQ(clicksA, 1);

    SDL_Event finger{};
    finger.tfinger.fingerId = 7;
    // SDL gives touch positions as fractions of the window, so the 1080 x 1920 reference point is
    // divided down.
    finger.tfinger.x = At(b).x / 1080;
    finger.tfinger.y = At(b).y / 1920;
    finger.type = SDL_FINGERDOWN;
    ui.Frame(finger);
    // Only the type changes; the finger id and position stay in the event, so the release belongs
    // to the same touch.
    finger.type = SDL_FINGERUP;
    ui.Frame(finger);
    EXPECT_EQ(clicksB, 1);
}

TEST_F(TwoButtons, TheTopmostTakesTheTapAndALabelOnAButtonPassesItToTheButton) {
    // C is drawn after A and covers its right half.
    Button& c = MakeButton("C", {-100, 0});
    int clicksC = 0;
    c.AddListener([&] { ++clicksC; });
    // 120 left of the centre lies in both: A spans 350 to 50 left of it, C from 250 left to 50
    // right.
    ui.Tap({540 - 120, 960});
    EXPECT_EQ(clicksC, 1);
    EXPECT_EQ(clicksA, 0);

    RectTransform& label = ui.Make("txt", Box({0, 0}, {200, 80}), &b.Object());
    label.Object().AddComponent<TextLabel>().SetText("Go");
    // The label is a child of B and lies over it, so the click has to travel up from the text to
    // the button.
    ui.Tap(CenterOf(label));
    EXPECT_EQ(clicksB, 1);
}

TEST_F(TwoButtons, APanelOverAButtonKeepsTheTapUnlessItLetsTapsThroughOrIsScaledAway) {
    RectTransform& panel = ui.Make("panel", Box({0, 0}, {1000, 600}));
    auto& image = panel.Object().AddComponent<Image>();
    image.color = Color::Clear();  // invisible, still in the way
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(ui.ui->Raycast(At(a)), &image);

    image.raycastTarget = false;
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 1);

    image.raycastTarget = true;
    panel.GetTransform().localScale = {0, 0, 1};  // a closed dialogue
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 2);

    // Full size again, so that only switching the panel off can explain the next click.
    panel.GetTransform().localScale = {1, 1, 1};
    panel.Object().SetActive(false);
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 3);
}

TEST_F(TwoButtons, TheCanvasWithTheHigherOrderIsOnTopWhereverItIsInTheScene) {
    GameObject& overlay = ui.world.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 5;
    Button& cover = MakeButton("cover", {-200, 0}, &overlay);
    int covers = 0;
    cover.AddListener([&] { ++covers; });
    // The cover sits exactly on A, so the order alone decides. It is changed between taps to show
    // that the current value counts.
    ui.canvas->sortingOrder = 10;  // the first canvas now lies over the overlay
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(covers, 0);

    ui.canvas->sortingOrder = 0;
    ui.Tap(At(a));
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(covers, 1);
}

TEST_F(TwoButtons, LooksFollowPressAndInteractableAndCodeClicksRespectIt) {
    auto* image = a.Object().GetComponent<Image>();
    image->sprite = "btnGo";
    a.looks.pressedSprite = "btnGoDown";
    ui.Down(At(a));
    EXPECT_TRUE(a.IsPressed());
    // Checked while the button is still held, before the release brings the normal look back.
    EXPECT_EQ(image->Tint(), a.looks.pressedColor);
    EXPECT_EQ(image->ShownSprite(), "btnGoDown");
    ui.Up(At(a));
    EXPECT_EQ(image->Tint(), a.looks.normalColor);
    EXPECT_EQ(image->ShownSprite(), "btnGo");

    a.SetInteractable(false);
    EXPECT_EQ(image->Tint(), a.looks.disabledColor);
    // A click from code returns false and runs no listener while the button is disabled.
    EXPECT_FALSE(a.Click());
    a.SetInteractable(true);
    EXPECT_TRUE(a.Click());
    EXPECT_EQ(clicksA, 2);  // the tap and the code click

    // A button switched off while held comes back unpressed.
    ui.Down(At(a));
    a.Object().SetActive(false);
    // The release arrives while the button is off: it must neither click nor leave the press
    // behind.
    ui.Up(At(a));
    a.Object().SetActive(true);
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(clicksA, 2);
}

TEST_F(TwoButtons, AListenerMayReplaceTheListenersWhileTheyRun) {
    std::vector<std::string> calls;
    a.RemoveAllListeners();
    a.AddListener([&] {
        calls.push_back("first");
        a.RemoveAllListeners();
        a.AddListener([&] { calls.push_back("new"); });
    });
    a.AddListener([&] { calls.push_back("second"); });
    // The round in progress keeps the listeners it began with, so "second" still runs after being
    // removed, and "new" waits for the next tap.
    ui.Tap(At(a));
    ui.Tap(At(a));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "new"}));
}
