/*
 * Checks objects whose position or texture follows the run: the scrolling background, the two
 * pools that keep level with the penguin, and the fish controller. The first two are tested inside
 * a started run, where game time is advanced and positions or offsets are compared before and
 * after. The fish gets a small world of its own, and its fly-in has to finish before it can be
 * steered.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "hazards/tags.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "run/fish_controller.h"
#include "run/follow_object.h"
#include "run/offset_movement.h"
#include "tests/run/run_fixture.h"

namespace {

using platform::GameObject;
using platform::Vector3;

class FollowersTest : public RunFixture {};

TEST_F(FollowersTest, SpaceScrollsWithTheRunSpeedAndStandsStillWhilePaused) {
    StartRun();
    auto* scroll = world.FindObject("Background")->GetComponent<OffsetMovement>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->direction, (platform::Vector2{0, 1}));
    RunTo(3);
    const float w = game->GetWaveSpeed();
    const float before = scroll->mat->textureOffset.y;
    RunTo(4);  // fifty physics steps
    // One second scrolls the texture by 1 / (5w), so a wave speed of 10 gives 0.02, or 0.0004 for
    // each of the fifty steps. The tolerance is a quarter of that, so a single missed step would
    // fail.
    EXPECT_NEAR(scroll->mat->textureOffset.y - before, 1 / (5 * w), 1e-4);
    EXPECT_FLOAT_EQ(scroll->mat->textureOffset.x, 0);  // the picked directions are straight down

    game->Pause();
    const float paused = scroll->mat->textureOffset.y;
    RunTo(5);
    EXPECT_FLOAT_EQ(scroll->mat->textureOffset.y, paused);
    game->Resume();
    RunTo(5.1);
    EXPECT_GT(scroll->mat->textureOffset.y, paused);
}

TEST_F(FollowersTest, PoolsStayLevelWithThePenguinAtRandomXWithinItsBounds) {
    StartRun();
    RunTo(3);
    for (const char* name : {"ObstaclesManager", "FoodsManager"}) {
        GameObject* pool = world.FindObject(name);
        ASSERT_NE(pool, nullptr) << name;
        ASSERT_NE(pool->GetComponent<FollowObject>(), nullptr) << name;
    }
    // Both start on the wrong side so that the first sample replaces them. They are shared by the
    // two pools, which together give 240 samples over the 120 frames.
    float lowest = 99, highest = -99;
    for (int i = 0; i < 120; ++i) {
        world.RunFrame(1.0 / 60);
        for (const char* name : {"ObstaclesManager", "FoodsManager"}) {
            const Vector3 at = world.FindObject(name)->GetTransform().Position();
            EXPECT_GE(at.x, player->minX) << name;
            EXPECT_LE(at.x, player->maxX) << name;
            EXPECT_FLOAT_EQ(at.y, player->GetTransform().Position().y) << name;
            lowest = std::min(lowest, at.x);
            highest = std::max(highest, at.x);
        }
    }
    EXPECT_LT(lowest, 0);  // it jumps about, every frame
    EXPECT_GT(highest, 0);
}

// The fish controller on its own: a camera, the fish with a head, and a solid body.
class FishControllerTest : public GameFixture {
protected:
    // The fish starts at y = -12, below the view's lower edge at -9.6, and gets its head before
    // any frame runs.
    FishControllerTest() {
        world.CreateObject("Main Camera").AddComponent<platform::Camera>().orthographicSize = 9.6f;
        GameObject& fishObject = world.CreateObject("Fish");
        fishObject.GetTransform().localPosition = {0, -12, 0};
        fishObject.AddComponent<platform::BoxCollider2D>();
        fish = &fishObject.AddComponent<FishController>();
        fish->head = &world.CreateObject("head", &fishObject).GetTransform();
    }
    FishController* fish = nullptr;
};

TEST_F(FishControllerTest, FliesInThenSteersSidewaysWithAStretchingHead) {
    RunUntil(2.9);
    EXPECT_FALSE(fish->canMove);
    RunUntil(3.0 + 1.0 / 60);
    EXPECT_TRUE(fish->canMove);
    EXPECT_NEAR(fish->GetTransform().Position().y, -5, 1e-4);

    PointerFrame(SDL_MOUSEBUTTONDOWN, 100, 300);
    // At an output 960 pixels high, 19.2 units, 400 pixels are 8 units, so the fish is expected to
    // stop at maxX.
    PointerFrame(SDL_MOUSEMOTION, 100 + 400, 100);  // far right, and up: only x follows
    // The stretch is checked after six frames, while the fish is still moving; the 90 that follow
    // let it settle.
    InputFrames(6);
    EXPECT_GT(fish->head->localScale.x, 1.05f);
    InputFrames(90);
    EXPECT_NEAR(fish->GetTransform().Position().x, fish->maxX, 0.01f);
    EXPECT_NEAR(fish->GetTransform().Position().y, -5, 1e-4);
    PointerFrame(SDL_MOUSEBUTTONUP, 500, 100);
    InputFrames(30);
    EXPECT_NEAR(fish->head->localScale.x, 1, 0.01f);
    EXPECT_NEAR(fish->GetTransform().localEulerAngles.z, 0, 0.01f);
}

TEST_F(FishControllerTest, ASolidObstacleDestroysIt) {
    RunUntil(3.1);
    GameObject& rock = world.CreateObject("rock");
    rock.SetTag(Tags::obstacle);
    // The rock has no parent, so its local position is also its world position and it overlaps the
    // fish from the start.
    rock.GetTransform().localPosition = fish->GetTransform().Position();
    rock.AddComponent<platform::BoxCollider2D>();
    // The raw fish pointer would dangle after the destruction, whereas this reference reads as
    // null.
    platform::Ref<FishController> alive(fish);
    InputFrames(5);
    EXPECT_EQ(alive.Get(), nullptr);
}

}  // namespace
