/*
 * Feeds key, text and tap events to a text field, frame by frame, and checks its text, focus,
 * caret and end-of-edit reports. A tap gives the field focus, typed text then reaches it, and
 * Return, a tap elsewhere or switching the object off ends the edit. The listener collects the
 * text of every finished edit in `ended`, so its size tells how often an edit was reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

using namespace platform;
using uitest::Box;
using uitest::CenterOf;
using uitest::UIWorld;

namespace {

// A name box with its text label and placeholder, as the registration dialogue has.
struct NameBox : ::testing::Test {
    UIWorld ui;
    RectTransform& rect = ui.Make("inputName", Box({0, 300}, {700, 120}));
    InputField& field = rect.Object().AddComponent<InputField>();
    TextLabel& text =
        ui.Make("Text", Box({0, 0}, {660, 100}), &rect.Object()).Object().AddComponent<TextLabel>();
    TextLabel& hint = ui.Make("Placeholder", Box({0, 0}, {660, 100}), &rect.Object())
                          .Object()
                          .AddComponent<TextLabel>();
    std::vector<std::string> ended;

    NameBox() {
        rect.Object().AddComponent<Image>();
        field.textComponent = &text;
        field.placeholder = &hint;
        hint.SetText("Your name");
        field.onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    }
    // Each call is a frame of its own, so two calls in a row arrive as separate events.
    void Type(const std::string& typed) { ui.Frame(UIWorld::Text(typed)); }
    void Press(SDL_Keycode key) { ui.Frame(UIWorld::Key(key)); }
};

}  // namespace

TEST_F(NameBox, ATapFocusesItAndTypedTextGoesInWhileFocused) {
    Type("ignored");
    EXPECT_EQ(field.Text(), "");
    // Text typed without focus is dropped, so the placeholder stays up.
    EXPECT_TRUE(hint.Object().ActiveSelf());

    ui.Tap(CenterOf(rect));
    EXPECT_TRUE(field.IsFocused());
    EXPECT_EQ(ui.ui->Selected(), &field);
    Type("Pin");
    Type("gu");
    EXPECT_EQ(field.Text(), "Pingu");
    EXPECT_EQ(text.Text(), "Pingu");
    EXPECT_FALSE(hint.Object().ActiveSelf());

    Press(SDLK_RETURN);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Pingu"}));
    // Return took the focus away, so this letter goes nowhere.
    Type("x");
    EXPECT_EQ(field.Text(), "Pingu");
}

TEST_F(NameBox, VietnameseIsTypedAndBackspaceTakesOutWholeCharacters) {
    ui.Tap(CenterOf(rect));
    Type("Việt");  // ệ is three bytes
    Type(" Nam ơi");
    EXPECT_EQ(field.Text(), "Việt Nam ơi");

    // The tail " Nam ơi" has seven characters but eight bytes; removing single bytes would stop
    // one short, at the space.
    for (int i = 0; i < 7; ++i) Press(SDLK_BACKSPACE);
    EXPECT_EQ(field.Text(), "Việt");
    Press(SDLK_BACKSPACE);
    Press(SDLK_BACKSPACE);
    EXPECT_EQ(field.Text(), "Vi");

    // Held down, the key repeats within one frame.
    SDL_Event repeat = UIWorld::Key(SDLK_BACKSPACE);
    repeat.key.repeat = 1;
    // Three deletions in one frame meet only two characters, "Vi", so the last one finds the field
    // already empty.
    ui.Frame(UIWorld::Key(SDLK_BACKSPACE), repeat, repeat);
    EXPECT_EQ(field.Text(), "");
    Press(SDLK_BACKSPACE);
    EXPECT_EQ(field.Text(), "");
}

TEST_F(NameBox, TheLimitCountsCharactersAndBrokenBytesAreLeftOut) {
    testsupport::QuietLog quiet;
    field.characterLimit = 4;
    ui.Tap(CenterOf(rect));
    Type("ờờờ");
    Type("ờờ");
    // Three characters and then two more make five, so the last is dropped. Each takes three
    // bytes, so a limit counted in bytes would stop after the first.
    EXPECT_EQ(field.Text(), "ờờờờ");

    field.SetText("");
    LogCapture log;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // breaks, `b` and `c` would become part of the escapes.
    Type(
        "a\xE1\xBB"
        "b\xFF"
        "c\n");  // a cut-off sequence, a stray byte, a line break
    EXPECT_EQ(field.Text(), "abc");
    EXPECT_TRUE(log.Contains("broken UTF-8"));

    // The limit holds for text set by code too: of nine characters the first four stay.
    field.SetText("Băng Băng");
    EXPECT_EQ(field.Text(), "Băng");
}

TEST_F(NameBox, ATapElsewhereEndsTheEditAndSoDoesSwitchingItOff) {
    RectTransform& other = ui.Make("btnOk", Box({0, -300}, {300, 150}));
    other.Object().AddComponent<Image>();
    int oks = 0;
    other.Object().AddComponent<Button>().AddListener([&] { ++oks; });

    ui.Tap(CenterOf(rect));
    Type("Tux");
    // One tap does both jobs: it ends the edit and clicks the button.
    ui.Tap(CenterOf(other));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(ended, (std::vector<std::string>{"Tux"}));

    ui.Tap(CenterOf(rect));
    ui.Tap({540, 1800});  // empty space
    EXPECT_FALSE(field.IsFocused());
    // The text did not change during this edit, yet its end is reported all the same.
    EXPECT_EQ(ended.size(), 2u);

    ui.Tap(CenterOf(rect));
    rect.Object().SetActive(false);
    // No frame runs between the switch-off and this check, so the report must come from the
    // switch-off itself.
    EXPECT_EQ(ended.size(), 3u);
    ui.Frame(UIWorld::Text("lost"));
    EXPECT_EQ(ui.ui->Selected(), nullptr);
    rect.Object().SetActive(true);
    EXPECT_EQ(field.Text(), "Tux");

    field.SetInteractable(false);
    ui.Tap(CenterOf(rect));
    EXPECT_FALSE(field.IsFocused());

    // Destroyed while focused: its listeners are not called from the teardown.
    field.SetInteractable(true);
    ui.Tap(CenterOf(rect));
    ASSERT_TRUE(field.IsFocused());
    // `rect` and `field` refer to the destroyed object, so only `ended`, which the fixture owns,
    // is read afterwards.
    ui.world.Destroy(rect.Object());
    ui.Frame();
    EXPECT_EQ(ended.size(), 3u);
}

TEST_F(NameBox, TheCaretBlinksOnGameTimeAndStaysOnWhileTyping) {
    field.caretBlinkSeconds = 0.5f;
    ui.Tap(CenterOf(rect));  // focused in the first of these two frames
    // The blink turns every 0.5 s of game time since the focus; sampled between the turns.
    std::vector<bool> shown;
    for (int frame = 2; frame <= 105; ++frame) {
        ui.Frame();
        // At 60 frames per second, 0.5 s is 30 frames. The samples fall on frames 15, 45, 75 and
        // 105, half way between the turns at 30, 60 and 90, so a rounding error in the summed time
        // cannot tip them.
        if (frame % 30 == 15) shown.push_back(field.CaretVisible());
        EXPECT_EQ(text.CaretShown(), field.CaretVisible()) << frame;
    }
    // 0.25 s, 0.75 s, 1.25 s, 1.75 s.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(field.CaretVisible());
    Type("a");
    // The loop ended in a hidden phase; typing brings the caret back at once instead of waiting
    // for the next turn.
    EXPECT_TRUE(field.CaretVisible());
    Press(SDLK_RETURN);
    EXPECT_FALSE(field.CaretVisible());
    EXPECT_FALSE(text.CaretShown());
}
