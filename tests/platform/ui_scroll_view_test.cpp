/*
 * Drives a scrolling list with synthetic pointer and wheel events and checks where its content
 * ends up. Each event enters through a frame of the world, and the tests then read back the
 * content's anchoredPosition, the velocity, the row clicks or the scrollbar. Screen y grows
 * downwards, so dragging up raises anchoredPosition.y from 0 at the top of the list to 1200 at its
 * end, while the normalized position runs from 1 to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scrollbar.h"
#include "tests/platform/ui_test_fixture.h"

using namespace platform;
using uitest::Box;
using uitest::CenterOf;
using uitest::Layout;
using uitest::UIWorld;

namespace {

// A 600 x 800 view in the middle of a 1080 x 1920 screen (one pixel per unit) onto a list of
// 20 rows of 100: the content can move up by 1200.
struct ShopList {
    UIWorld ui;
    RectTransform& viewRect = ui.Make("ShopList", Box({0, 0}, {600, 800}));
    ScrollView& view = viewRect.Object().AddComponent<ScrollView>();
    RectTransform& content =
        ui.Make("Content", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 2000}}, &viewRect.Object());
    Button* rows[20] = {};
    int clicks[20] = {};

    ShopList() {
        viewRect.Object().AddComponent<Image>();
        view.content = &content;
        for (int i = 0; i < 20; ++i) {
            RectTransform& row =
                ui.Make("Row " + std::to_string(i),
                        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100.0f * i}, {0, 100}}, &content.Object());
            row.Object().AddComponent<Image>();
            rows[i] = &row.Object().AddComponent<Button>();
            // The index is copied so that each row counts into its own slot. The captured this is
            // a plain pointer, so a ShopList must stay where it was built.
            rows[i]->AddListener([this, i] { ++clicks[i]; });
        }
        ui.Frame();
    }
    // Gives the position as currently scrolled: row i is centred at 560 + 100 * i + 50 less the
    // scroll offset, so row 2 starts at 810.
    Vector2 RowAt(int i) const {
        return CenterOf(*rows[i]->Object().GetComponent<RectTransform>());
    }
    // Runs frames until the fling is over; the frames it took.
    int Settle() {
        int frames = 0;
        // The cap ends the loop if the velocity never reaches exactly zero; the caller then gets
        // 1000 back.
        while ((view.Velocity().x != 0 || view.Velocity().y != 0) && frames < 1000) {
            ui.Frame();
            ++frames;
        }
        return frames;
    }
};

struct ScrollViewTest : ::testing::Test, ShopList {};

}  // namespace

TEST_F(ScrollViewTest, TheContentFollowsTheFingerThenAFlingSlowsToTheSameStopEveryRun) {
    ui.Down({540, 1200});
    for (int i = 1; i <= 10; ++i) ui.Move({540, 1200.0f - 30 * i});
    EXPECT_TRUE(view.IsDragging());
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 300);
    ui.Up({540, 900});
    // The moves were 30 units per 1/60 s frame, about 1800 units a second, so the bound leaves a
    // wide margin.
    EXPECT_GT(view.Velocity().y, 1000);

    const int frames = Settle();
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 1000);
    const float stop = content.anchoredPosition.y;
    EXPECT_GT(stop, 700);
    EXPECT_LT(stop, 1200);
    EXPECT_EQ(content.anchoredPosition.x, 0);  // a vertical list never moves sideways

    ShopList again;
    // Feeds the same down, ten moves and up as above; with a fixed frame time the results can be
    // compared exactly.
    again.ui.Drag({540, 1200}, {540, 900}, 10);
    EXPECT_EQ(again.Settle(), frames);
    EXPECT_EQ(again.content.anchoredPosition.y, stop);
}

TEST_F(ScrollViewTest, AFlingStopsAtTheEndOfTheList) {
    ui.Drag({540, 1300}, {540, 700}, 3);
    Settle();
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 1200);
    EXPECT_NEAR(view.NormalizedPosition().y, 0, 1e-5);
    ui.Drag({540, 700}, {540, 1300}, 2);  // and back past the top
    Settle();
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);
    EXPECT_NEAR(view.NormalizedPosition().y, 1, 1e-5);
}

TEST_F(ScrollViewTest, ARowTapsButADragStartingOnItScrollsInstead) {
    ui.Tap(RowAt(2));
    EXPECT_EQ(clicks[2], 1);

    ui.Drag(RowAt(3), RowAt(3) - Vector2{0, 200}, 5);
    EXPECT_EQ(clicks[3], 0);
    EXPECT_FALSE(rows[3]->IsPressed());
    EXPECT_GT(content.anchoredPosition.y, 0);
}

TEST_F(ScrollViewTest, RowsScrolledOutOfTheViewTakeNoTaps) {
    view.inertia = false;
    ui.Drag({540, 1200}, {540, 900}, 10);
    ASSERT_FLOAT_EQ(content.anchoredPosition.y, 300);
    // Row 0's centre has moved from 610 to 310, which is still on the screen but outside the view.
    const Vector2 hidden = RowAt(0);  // now above the view's top edge at 560
    ASSERT_LT(hidden.y, 560);
    ui.Tap(hidden);
    EXPECT_EQ(clicks[0], 0);
    ui.Tap(RowAt(5));
    EXPECT_EQ(clicks[5], 1);
}

TEST_F(ScrollViewTest, TheMouseWheelScrollsTheViewUnderThePointer) {
    ui.Frame(UIWorld::Mouse(SDL_MOUSEMOTION, {540, 960}), UIWorld::Wheel(-1));
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 60);  // towards the end of the list
    // Without a motion event the pointer stays at the view's centre. Three notches back would be
    // 180 units, but only 60 are left.
    ui.Frame(UIWorld::Wheel(3));
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);  // not past the top
    // The pointer is now outside the view's rectangle, which spans x 240 to 840 and y 560 to 1360.
    ui.Frame(UIWorld::Mouse(SDL_MOUSEMOTION, {100, 100}), UIWorld::Wheel(-1));
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);
}

TEST_F(ScrollViewTest, ABoundScrollbarShowsThePositionAndDraggingItMovesTheList) {
    RectTransform& barRect = ui.Make("Scrollbar", Box({340, 0}, {40, 800}));
    barRect.Object().AddComponent<Image>();
    auto& bar = barRect.Object().AddComponent<Scrollbar>();
    RectTransform& handle = ui.Make("Handle", Box({0, 0}, {0, 0}), &barRect.Object());
    handle.Object().AddComponent<Image>();
    bar.handleRect = &handle;
    view.verticalScrollbar = &bar;
    ui.Frame();
    EXPECT_FLOAT_EQ(bar.Size(), 0.4f);
    EXPECT_FLOAT_EQ(bar.Value(), 1);
    const UIRect top = handle.ScreenRect();
    EXPECT_NEAR(top.y, 560, 0.01f);
    EXPECT_NEAR(top.height, 320, 0.01f);

    view.SetNormalizedPosition({0, 0});
    ui.Frame();
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 1200);
    EXPECT_FLOAT_EQ(bar.Value(), 0);

    // The handle travels 480 pixels from end to end; up by 320 is two thirds of the list.
    const Vector2 grab = CenterOf(handle);
    ui.Drag(grab, grab - Vector2{0, 320}, 4);
    // Going up 320 of 480 from value 0 gives 2/3, which leaves the content at 1200 * (1 - 2/3) =
    // 400.
    EXPECT_NEAR(bar.Value(), 2.0f / 3, 1e-3);
    EXPECT_NEAR(content.anchoredPosition.y, 400, 0.5f);

    // A tap on the bar brings the handle's middle there.
    ui.Tap({880, 1360 - 160});
    // The handle spanned 720 to 1040, so the tap at 1200 hit the bar below it; centred there, the
    // handle is at its lowest.
    EXPECT_NEAR(bar.Value(), 0, 1e-3);
    EXPECT_NEAR(content.anchoredPosition.y, 1200, 0.5f);
}
