/*
 * Drives a drop-down through simulated taps and frames and checks what the player would see:
 * caption, flag, open list and chosen value. The fixture builds the drop-down with its caption and
 * flag, and a listener writes each reported value into `chosen`, so the tests can tell a real
 * change from a mere closing of the list. Rows are found by object name in the world, so their
 * positions can be asked for only while the list is open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

using namespace platform;
using uitest::Box;
using uitest::CenterOf;
using uitest::UIWorld;

namespace {

// The language choice of the settings dialogue.
struct LanguageChoice : ::testing::Test {
    // Members are initialised in the order they are declared, so the world must stay first: the
    // references below point at objects made in it.
    UIWorld ui;
    RectTransform& rect = ui.Make("ddLanguage", Box({0, 200}, {500, 110}));
    Dropdown& dropdown = rect.Object().AddComponent<Dropdown>();
    TextLabel& caption = ui.Make("Label", Box({0, 0}, {400, 100}), &rect.Object())
                             .Object()
                             .AddComponent<TextLabel>();
    Image& flag =
        ui.Make("Flag", Box({-200, 0}, {80, 80}), &rect.Object()).Object().AddComponent<Image>();
    std::vector<int> chosen;

    LanguageChoice() {
        rect.Object().AddComponent<Image>();
        dropdown.options = {{"English", "flag_en"}, {"Tiếng Việt", "flag_vi"}, {"Pingu", ""}};
        dropdown.captionText = &caption;
        dropdown.captionImage = &flag;
        dropdown.onValueChanged.AddListener([this](int v) { chosen.push_back(v); });
        // One frame runs before each test body; the first test expects option 0 in caption and
        // flag with no tap made.
        ui.Frame();
    }
    // The middle of row `i` of the open list.
    Vector2 Row(int i) const {
        const GameObject* item = ui.world.FindObject("Item " + std::to_string(i));
        // A missing row gives a point off the screen instead of a null access, so a closed list
        // shows up as a failed expectation.
        return item ? CenterOf(*item->GetComponent<RectTransform>()) : Vector2{-1, -1};
    }
};

}  // namespace

TEST_F(LanguageChoice, ATapOpensTheListAndATapOnARowChoosesItAndClosesIt) {
    EXPECT_EQ(caption.Text(), "English");
    EXPECT_EQ(flag.sprite, "flag_en");
    ui.Tap(CenterOf(rect));
    ASSERT_TRUE(dropdown.IsExpanded());
    // The rows hang below the drop-down, in order.
    const UIRect box = rect.ScreenRect();
    // Screen y grows downwards, so a larger y is lower on the screen.
    EXPECT_GE(Row(0).y, box.y + box.height);
    EXPECT_LT(Row(0).y, Row(1).y);
    EXPECT_NEAR(Row(1).x, box.Center().x, 0.5f);

    ui.Tap(Row(1));
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(caption.Text(), "Tiếng Việt");
    EXPECT_EQ(flag.sprite, "flag_vi");
    // Exactly one entry: the listener ran once for the tap.
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(ui.world.FindObject("Dropdown List"), nullptr);
}

TEST_F(LanguageChoice, ATapOutsideClosesTheListWithoutChoosing) {
    RectTransform& under = ui.Make("under", Box({0, -600}, {300, 300}));
    auto& hit = under.Object().AddComponent<Image>();
    ui.Tap(CenterOf(rect));
    ASSERT_TRUE(dropdown.IsExpanded());
    EXPECT_NE(ui.ui->Raycast(CenterOf(under)), &hit);  // the list's blocker covers the screen

    ui.Tap(CenterOf(under));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_TRUE(chosen.empty());
    // The same raycast now reaches the image again, so the blocker went away with the list.
    EXPECT_EQ(ui.ui->Raycast(CenterOf(under)), &hit);

    // Choosing the row already chosen closes the list and changes nothing.
    ui.Tap(CenterOf(rect));
    ui.Tap(Row(0));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(LanguageChoice, ABadValueIsClampedAndSwitchingItOffClosesTheList) {
    testsupport::QuietLog quiet;
    LogCapture log;
    dropdown.SetValue(7);
    // Three options allow the values 0 to 2, so 7 becomes 2.
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(caption.Text(), "Pingu");
    EXPECT_EQ(flag.sprite, "");
    EXPECT_TRUE(log.Contains("no option 7"));

    ui.Tap(CenterOf(rect));
    ASSERT_TRUE(dropdown.IsExpanded());
    rect.Object().SetActive(false);
    EXPECT_FALSE(dropdown.IsExpanded());
    // The drop-down counts as closed at once, but the list object is looked for only after another
    // frame.
    ui.Frame();
    EXPECT_EQ(ui.world.FindObject("Dropdown List"), nullptr);
}
