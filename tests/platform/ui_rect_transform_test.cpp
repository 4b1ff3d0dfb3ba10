/*
 * Checks where rectangles land on the screen and which points they take as hits, for several
 * anchors, pivots, scales and a turn. Layouts are given in canvas units with y up, while screen
 * rectangles are in pixels with y down from the upper-left corner. The canvas scale ties the two
 * together, so one table of layouts is compared with expected pixels for three screen shapes. The
 * remaining tests cover parent scale, rotation, a missing canvas and a refused screen size.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/log/log.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

using namespace platform;
using uitest::Layout;
using uitest::UIWorld;

namespace {

struct Placed {
    const char* name;
    Layout layout;
    Vector3 scale;
    // The expected screen rectangle at 540x960, 1080x1920 and 1920x1080.
    UIRect narrow, tall, wide;
};

// The canvas scales are 0.5, 1 and 0.5625 for the three screens. Example: "lower left" sits 60
// units up and is 100 high, so on 1080x1920 its top is 1920 - 60 - 100 = 1760. For "top bar" the
// width of -100 is added to the span between the anchors: 1080 - 100 = 980 on the tall screen, and
// (3413.33 - 100) * 0.5625 = 1863.75 on the wide one.
const Placed kPlaced[] = {
    {"centred",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
     Vector3::One(),
     {220, 455, 100, 50},
     {440, 910, 200, 100},
     {903.75f, 511.875f, 112.5f, 56.25f}},
    {"lower left",
     {{0, 0}, {0, 0}, {0, 0}, {40, 60}, {200, 100}},
     Vector3::One(),
     {20, 880, 100, 50},
     {40, 1760, 200, 100},
     {22.5f, 990, 112.5f, 56.25f}},
    {"upper right",
     {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {300, 150}},
     Vector3::One(),
     {380, 15, 150, 75},
     {760, 30, 300, 150},
     {1740, 16.875f, 168.75f, 84.375f}},
    // Stretched across the top: a wider screen gives a wider bar.
    {"top bar",
     {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-100, 200}},
     Vector3::One(),
     {25, 0, 490, 100},
     {50, 0, 980, 200},
     {28.125f, 0, 1863.75f, 112.5f}},
    // Scaled by half about its upper-left pivot: it shrinks towards that corner.
    {"half from the corner",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {400, 200}},
     {0.5f, 0.5f, 1},
     {270, 480, 100, 50},
     {540, 960, 200, 100},
     {960, 540, 112.5f, 56.25f}},
};

void ExpectRect(UIRect expected, UIRect actual, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

}  // namespace

TEST(UIRectTransform, PlacesAndHitsByAnchorsPivotsAndScaleAtEveryScreenShape) {
    struct Screen {
        int width, height;
        // Pointer to member that picks the column of `Placed` belonging to this screen.
        UIRect Placed::*expected;
    };
    for (const Screen screen :
         {Screen{540, 960, &Placed::narrow}, Screen{1080, 1920, &Placed::tall},
          Screen{1920, 1080, &Placed::wide}}) {
        UIWorld ui(screen.width, screen.height);
        // The rectangles of one screen pile up in the same world, which does no harm because each
        // is asked directly and not through a raycast.
        for (const Placed& p : kPlaced) {
            RectTransform& rect = ui.Make(p.name, p.layout);
            rect.GetTransform().localScale = p.scale;
            const std::string what = std::string(p.name) + " at " + std::to_string(screen.width) +
                                     "x" + std::to_string(screen.height);
            const UIRect r = p.*screen.expected;
            ExpectRect(r, rect.ScreenRect(), what);
            EXPECT_TRUE(rect.Contains(r.Center())) << what;
            // The points lie half a pixel inside two opposite corners and one pixel outside each
            // edge, so rounding at the border itself does not matter.
            EXPECT_TRUE(rect.Contains({r.x + 0.5f, r.y + 0.5f})) << what;
            EXPECT_TRUE(rect.Contains({r.x + r.width - 0.5f, r.y + r.height - 0.5f})) << what;
            EXPECT_FALSE(rect.Contains({r.x - 1, r.y + r.height / 2})) << what;
            EXPECT_FALSE(rect.Contains({r.x + r.width + 1, r.y + r.height / 2})) << what;
            EXPECT_FALSE(rect.Contains({r.x + r.width / 2, r.y - 1})) << what;
            EXPECT_FALSE(rect.Contains({r.x + r.width / 2, r.y + r.height + 1})) << what;
        }
    }
}

TEST(UIRectTransform, WideScreensWidenTheCanvasAndKeepItsHeight) {
    UIWorld ui(1920, 1080);
    // The smaller of 1920 / 1080 and 1080 / 1920 wins, which is 0.5625. The height is then 1080 /
    // 0.5625 = 1920 units and the width 1920 / 0.5625 = 3413.33.
    EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), 0.5625f);
    EXPECT_NEAR(ui.canvas->Size().x, 3413.33f, 0.01f);
    EXPECT_FLOAT_EQ(ui.canvas->Size().y, 1920);
}

TEST(UIRectTransform, ScaleShrinksAroundThePivotAndChildrenFollow) {
    UIWorld ui;  // 1080x1920: one pixel per unit
    RectTransform& panel = ui.Make("panel", uitest::Box({0, 0}, {600, 400}));
    RectTransform& child =
        ui.Make("child", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 50}}, &panel.Object());
    ExpectRect({240, 760, 600, 400}, panel.ScreenRect(), "panel");
    ExpectRect({260, 780, 100, 50}, child.ScreenRect(), "child");

    panel.GetTransform().localScale = {0.5f, 0.5f, 1};
    // The pivot at (540, 960) stays put, so half of 600x400 starts at 540 - 150 = 390 and 960 -
    // 100 = 860.
    ExpectRect({390, 860, 300, 200}, panel.ScreenRect(), "half panel");
    // The child's offset of 20 shrinks to 10 along with its size: 390 + 10 = 400 and 860 + 10 =
    // 870.
    ExpectRect({400, 870, 50, 25}, child.ScreenRect(), "child of half panel");
    // Measured from the bottom: 1920 - 870 - 25 = 1025.
    ExpectRect({400, 1025, 50, 25}, child.Rect(), "the same in canvas units, y up");

    // A dialogue scaled to nothing takes no taps, not even at its pivot.
    panel.GetTransform().localScale = {0, 0, 1};
    EXPECT_EQ(panel.ScreenRect().width, 0);
    EXPECT_FALSE(panel.Contains({540, 960}));
    EXPECT_FALSE(child.Contains(child.ScreenRect().Center()));
}

TEST(UIRectTransform, TurnsCounterClockwiseAboutThePivot) {
    UIWorld ui;
    // Pivot at the middle of the left edge: turned by 90 degrees the box points up the screen.
    RectTransform& arm = ui.Make("arm", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {300, 40}});
    arm.GetTransform().localEulerAngles.z = 90;
    // The pivot is at (540, 960). The length of 300 now runs up from there to y = 660, and the
    // thickness of 40 spreads 20 to each side.
    ExpectRect({520, 660, 40, 300}, arm.ScreenRect(), "turned arm");
    EXPECT_TRUE(arm.Contains({540, 960 - 150}));
    EXPECT_FALSE(arm.Contains({540, 960 + 150}));
    // This point lay inside the arm before the turn.
    EXPECT_FALSE(arm.Contains({540 + 150, 960}));
}

TEST(UIRectTransform, WithoutACanvasOrWithABadScreenSizeNothingBreaks) {
    testsupport::QuietLog quiet;
    UIWorld ui(540, 960);
    // Created straight in the world, not under the canvas, so the rectangle has no canvas to be
    // measured against.
    GameObject& loose = ui.world.CreateObject("loose");
    auto& rect = loose.AddComponent<RectTransform>();
    EXPECT_EQ(rect.ScreenRect(), UIRect{});
    EXPECT_FALSE(rect.Contains({0, 0}));
    EXPECT_EQ(rect.GetCanvas(), nullptr);

    LogCapture log;
    ui.canvas->SetScreenSize(0, -5);
    EXPECT_TRUE(log.Contains("refused"));
    // A refused size changes neither dimension.
    EXPECT_EQ(ui.canvas->ScreenWidth(), 540);
    EXPECT_EQ(ui.canvas->ScreenHeight(), 960);
}
