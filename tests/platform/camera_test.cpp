/*
 * Checks how an orthographic camera converts between screen, viewport and world coordinates, with
 * expected values worked out by hand and by converting there and back. Each test builds its own
 * world, puts a camera on an object and gives it an output size, from which the visible width
 * follows. The last test covers the choice of the main camera and sizes that make no sense.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

}  // namespace

TEST(Camera, ScreenCornersAndCentreMeetTheWorldAtEverySize) {
    // The z of a screen point is its distance in front of the camera. With the camera at z = -10,
    // a distance of 10 lands on world z = 0, and a distance of 0 on the camera's own plane. Moving
    // the camera to (1, 2) shifts the top left corner from (-2.8125, 5) to (-1.8125, 7).
    struct Case {
        int width, height;
        Vector3 cameraAt;
        Vector3 screen;
        Vector3 world;
    };
    // Half height 5: a portrait screen spans 5 * 9 / 16 = 2.8125 units either side; a wide one
    // 5 * 16 / 9 = 8.889. Screen y runs down, world y up.
    const Case cases[] = {
        {540, 960, {0, 0, -10}, {0, 0, 10}, {-2.8125f, 5, 0}},
        {540, 960, {0, 0, -10}, {540, 960, 10}, {2.8125f, -5, 0}},
        {540, 960, {0, 0, -10}, {270, 480, 0}, {0, 0, -10}},
        {1080, 1920, {0, 0, -10}, {0, 1920, 10}, {-2.8125f, -5, 0}},
        {1080, 1920, {0, 0, -10}, {1080, 0, 10}, {2.8125f, 5, 0}},
        {1920, 1080, {0, 0, -10}, {0, 0, 10}, {-80.0f / 9, 5, 0}},
        {1920, 1080, {0, 0, -10}, {1920, 1080, 10}, {80.0f / 9, -5, 0}},
        {540, 960, {1, 2, -10}, {0, 0, 10}, {-1.8125f, 7, 0}},
    };
    for (const Case& c : cases) {
        World world;
        GameObject& o = world.CreateObject("Main Camera");
        o.GetTransform().localPosition = c.cameraAt;
        Camera& camera = o.AddComponent<Camera>();
        camera.SetOutputSize(c.width, c.height);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " screen " + std::to_string(c.screen.x) + "," +
                                 std::to_string(c.screen.y);
        ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, what);
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, what + " back");
        // The view is 10 units high, so 960 pixels give 96 per unit, whatever the width.
        EXPECT_NEAR(camera.PixelsPerUnit(), c.height / 10.0f, 1e-4) << what;
    }
}

TEST(Camera, ViewportRunsFromTheBottomLeftAndRoundTrips) {
    World world;
    GameObject& o = world.CreateObject("Main Camera");
    o.GetTransform().localPosition = {3, -1, -10};
    Camera& camera = o.AddComponent<Camera>();
    // Half the height is 8, so half the width is 8 * 1080 / 1920 = 4.5. Around a camera at (3, -1)
    // the view runs from (-1.5, -9) to (7.5, 7).
    camera.orthographicSize = 8;
    camera.SetOutputSize(1080, 1920);
    ExpectNear(camera.ViewportToWorldPoint({0, 0, 10}), {3 - 4.5f, -9, 0}, "bottom left");
    ExpectNear(camera.ViewportToWorldPoint({1, 1, 10}), {3 + 4.5f, 7, 0}, "top right");
    ExpectNear(camera.ViewportToWorldPoint({0.5f, 0.5f, 10}), {3, -1, 0}, "centre");

    // The points include one off the z = 0 plane and one far outside the view: depth must survive
    // the trip, and nothing may be clamped to the screen.
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-7.25f, 3.5f, 2}, Vector3{100, -40, 0}}) {
        ExpectNear(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(p)), p, "screen trip");
        ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(p)), p, "viewport trip");
    }
}

TEST(Camera, MainIsTheFirstLiveCameraAndBadSizesStayFinite) {
    World world;
    EXPECT_EQ(Camera::Main(world), nullptr);
    GameObject& off = world.CreateObject("off");
    off.AddComponent<Camera>();
    // This camera was created first, so only its being inactive lets the second one become the
    // main camera.
    off.SetActive(false);
    GameObject& on = world.CreateObject("on");
    Camera& camera = on.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &camera);

    // A view without height and an output without area would both lead to a division by zero if
    // used as they are. The exact result is left open; it just has to be finite.
    camera.orthographicSize = 0;
    camera.SetOutputSize(0, -5);
    const Vector3 p = camera.ScreenToWorldPoint({10, 10, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Strictly positive, so that callers can divide by it.
    EXPECT_GT(camera.PixelsPerUnit(), 0);
}
