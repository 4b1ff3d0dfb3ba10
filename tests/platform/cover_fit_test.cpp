#include "platform/ui/cover_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui_test_fixture.h"

namespace {

using platform::Vector2;

// A 9:16 picture on screens of several shapes: the size it is laid out at, in canvas units.
struct FitCase {
    int width, height;
    Vector2 keep;
    Vector2 size;
};

TEST(CoverFit, CoversTheScreenButNeverCropsMoreThanItsSubjectAllows) {
    for (const FitCase c : {
             // The reference shape: exactly the screen.
             FitCase{1080, 1920, {0.9f, 0.8f}, {1080, 1920}},
             // Without a subject a wide screen crops the picture to a band across its middle.
             FitCase{1920, 1080, {0, 0}, {3413.33f, 6068.15f}},
             // With one, the picture shrinks until 80 % of its height is in view.
             FitCase{1920, 1080, {0.9f, 0.8f}, {1350, 2400}},
             FitCase{1280, 720, {0.9f, 0.8f}, {1350, 2400}},
             // A tall phone: covering would cut 20 % off the sides, more than 10 % is refused.
             FitCase{1080, 2400, {0.9f, 0.8f}, {1200, 2133.33f}},
             // A little off the shape: covered, a sliver cropped.
             FitCase{1080, 2000, {0.9f, 0.8f}, {1125, 2000}},
         }) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        uitest::UIWorld ui(c.width, c.height);
        platform::RectTransform& screen = ui.Make("screen", uitest::Box({}, {10, 10}));
        screen.Stretch();
        platform::RectTransform& picture =
            ui.Make("picture", uitest::Box({}, {10, 10}), &screen.Object());
        picture.Stretch();
        picture.Object().AddComponent<platform::CoverFit>().keep = c.keep;
        ui.Frame();
        EXPECT_NEAR(picture.Size().x, c.size.x, 0.1f);
        EXPECT_NEAR(picture.Size().y, c.size.y, 0.1f);
        // Centred, whatever its size.
        EXPECT_NEAR(picture.Rect().Center().x, ui.canvas->Size().x / 2, 0.1f);
        EXPECT_NEAR(picture.Rect().Center().y, ui.canvas->Size().y / 2, 0.1f);
    }
}

}  // namespace
