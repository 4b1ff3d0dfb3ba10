// What a player sees move: at every frame rate, everything that moves is drawn a little further
// on in every frame, never back, and the penguin answers the finger in the frame after it moves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "hazards/foods.h"
#include "hazards/obstacle.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "run/offset_movement.h"
#include "run/surf.h"
#include "tests/run/run_fixture.h"

namespace {

// A whole run at a given frame rate, with the render system's step bookkeeping (no window: it
// draws nothing, but it knows where each sprite is drawn).
class SmoothMotion : public RunFixture, public ::testing::WithParamInterface<int> {
protected:
    SmoothMotion() {
        world.AddSystem(
            std::make_unique<platform::RenderSystem>(world, platform::RenderSystem::Def{}));
    }
    double Dt() const { return 1.0 / GetParam(); }
    // One frame with an optional mouse event, as the application feeds them.
    void Frame(Uint32 type = 0, float x = 0, float y = 0) {
        input->BeginFrame();
        if (type != 0) testsupport::MouseEvent(*input, type, x, y);
        world.RunFrame(Dt());
    }
    // The falling things on screen, by renderer, with where each is drawn.
    std::map<const platform::SpriteRenderer*, float> Falling() {
        std::map<const platform::SpriteRenderer*, float> drawn;
        auto note = [&](const auto* d) {
            if (!d->allowMove) return;
            const auto* r = d->Object().template GetComponent<platform::SpriteRenderer>();
            if (!r) return;
            const float y = r->DrawnPosition().y;
            if (y > -10 && y < 10) drawn[r] = y;
        };
        for (const Obstacle* o : world.FindComponents<Obstacle>()) note(o);
        for (const Foods* f : world.FindComponents<Foods>()) note(f);
        return drawn;
    }
};

TEST_P(SmoothMotion, EverythingThatMovesAdvancesEveryFrameAndNeverStepsBack) {
    StartRun(Dt());
    player->untouchable = true;
    RunTo(9, Dt());  // a few obstacles and fish are falling
    const platform::SpriteRenderer* board =
        player->surf->Object().GetComponent<platform::SpriteRenderer>();
    const platform::SpriteRenderer* space = world.FindComponent<OffsetMovement>()->mat;
    ASSERT_TRUE(board && space);

    float x = 270;
    Frame(SDL_MOUSEBUTTONDOWN, x, 760);
    Frame();
    float boardX = board->DrawnPosition().x;
    float offset = space->DrawnTextureOffset().y;
    auto falling = Falling();
    int compared = 0;
    for (int frame = 0; frame < GetParam() / 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        x += 1;  // a steady finger, a pixel a frame (the window reports whole pixels)
        Frame(SDL_MOUSEMOTION, x, 760);
        const float nowX = board->DrawnPosition().x;
        EXPECT_GT(nowX, boardX) << "the penguin stood still or stepped back";
        boardX = nowX;
        const float nowOffset = space->DrawnTextureOffset().y;
        EXPECT_NE(nowOffset, offset) << "the space stood still";
        offset = nowOffset;
        const auto now = Falling();
        for (const auto& [renderer, y] : now) {
            const auto before = falling.find(renderer);
            // A renderer just released at the top is a new faller.
            if (before == falling.end() || std::abs(before->second - y) > 0.5f) continue;
            EXPECT_LT(y, before->second) << renderer->Object().Path() << " did not fall";
            ++compared;
        }
        falling = now;
    }
    EXPECT_GT(compared, GetParam() / 4) << "too few falling things to judge";
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SmoothMotion, ::testing::Values(30, 60, 120, 144),
                         [](const auto& info) { return "Fps" + std::to_string(info.param); });

}  // namespace
