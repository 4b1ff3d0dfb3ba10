#include <gtest/gtest.h>

#include <memory>

#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_files.h"

namespace {

using namespace platform;

// Moves its object down by a unit and its texture by a tenth at each physics step.
class StepMover : public Component {
public:
    float jumpTo = 0;  // when set, the next step puts the object here instead
protected:
    void OnPhysicsStep() override {
        Transform& t = GetTransform();
        if (jumpTo != 0) {
            t.localPosition = {0, jumpTo, 0};
            jumpTo = 0;
        } else {
            t.localPosition.y -= 0.5f;
        }
        auto* r = Object().GetComponent<SpriteRenderer>();
        r->textureOffset.y += 0.3f;
        if (r->textureOffset.y >= 1) r->textureOffset.y -= 1;  // wraps, as the space does
    }
};

class DrawnBetweenSteps : public ::testing::Test {
protected:
    DrawnBetweenSteps() {
        render = &world.AddSystem(std::make_unique<RenderSystem>(world, RenderSystem::Def{}));
        GameObject& o = world.CreateObject("faller");
        sprite = &o.AddComponent<SpriteRenderer>();
        sprite->size = Vector2{1, 1};
        mover = &o.AddComponent<StepMover>();
    }
    testsupport::QuietLog quiet;  // a render system without a window says so
    World world;
    RenderSystem* render = nullptr;
    SpriteRenderer* sprite = nullptr;
    StepMover* mover = nullptr;
};

TEST_F(DrawnBetweenSteps, WhatTheStepsMoveIsDrawnAtTheFramesTime) {
    // 60 frames a second against 50 steps: the first step comes in the second frame.
    world.RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(sprite->DrawnPosition().y, 0);
    float y = 0;
    float offset = 0;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        world.RunFrame(1.0 / 60);
        const float drawn = sprite->DrawnPosition().y;
        EXPECT_LT(drawn, y);  // every frame, and never back
        EXPECT_GE(drawn, sprite->GetTransform().Position().y - 1e-4f);  // not ahead of the step
        EXPECT_FLOAT_EQ(sprite->GetBounds(nullptr).center.y, drawn);    // what dumps report
        y = drawn;
        // The texture offset goes forward across its wrap, the short way round.
        float step = sprite->DrawnTextureOffset().y - offset;
        if (step < 0) step += 1;
        EXPECT_GT(step, 0);
        EXPECT_LT(step, 0.3f);
        offset = sprite->DrawnTextureOffset().y;
    }

    // Moved by a frame hook or a tween since the step: drawn where it stands.
    sprite->GetTransform().localPosition.x = 2;
    EXPECT_EQ(sprite->DrawnPosition(), sprite->GetTransform().Position());

    // Placed far away by a step (a release from a pool): no streak across the screen.
    mover->jumpTo = 12;
    while (sprite->GetTransform().Position().y != 12) world.RunFrame(1.0 / 60);
    EXPECT_EQ(sprite->DrawnPosition(), sprite->GetTransform().Position());
}

TEST_F(DrawnBetweenSteps, SwitchedOffEverythingIsDrawnWhereItStands) {
    render->SetInterpolation(false);
    for (int frame = 0; frame < 10; ++frame) {
        world.RunFrame(1.0 / 60);
        EXPECT_EQ(sprite->DrawnPosition(), sprite->GetTransform().Position());
    }
}

}  // namespace
