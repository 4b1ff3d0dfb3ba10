/*
 * Scrolls the background by advancing mat's texture offset at each physics step and copying it to
 * the sharing renderers. ChangeEffectMovement alters only the sideways part of the scroll, while
 * ChangeOffset moves the object itself.
 */
#include "run/offset_movement.h"

#include <algorithm>

#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "run/game.h"

float OffsetMovement::GetSpeed() const {
    const Game* game = Game::Instance();
    return game ? game->GetSpeed() * 5 : 0;
}

void OffsetMovement::OnFirstFrame() {
    if (mat) mat->textureOffset = {0, 0};
    Share();
    direction = {0, 1};
}

void OffsetMovement::Share() {
    for (platform::SpriteRenderer* r : sharedWith) {
        if (r && mat) r->textureOffset = mat->textureOffset;
    }
}

void OffsetMovement::OnPhysicsStep() {
    const float s = GetSpeed();
    // Speed is 0 during a pause or without a run controller; leaving here also keeps the division
    // below from dividing by zero.
    if (s == 0 || !mat) return;
    // The space drifts along the direction picked at the last new wave; with the designer's
    // default picks that is straight down the screen, the way the obstacles fall.
    const float step = static_cast<float>(platform::GameTime::FixedDeltaTime) / s;
    mat->textureOffset = mat->textureOffset + platform::Vector2{direction.x * step, step};
    Share();
}

void OffsetMovement::ChangeEffectMovement() {
    if (offsets.empty()) return;
    const int i = GetWorld().GetRandom().Range(0, static_cast<int>(offsets.size()));
    direction = {static_cast<float>(offsets[i]), 1};
}

void OffsetMovement::ChangeOffset() {
    StartTask(Movement(smoothing * 1000));
}

platform::Task OffsetMovement::Movement(float time) {
    float i = 0;
    // A time of zero or less falls back to a move of one second.
    const float rate = time > 0 ? 1 / time : 1;
    while (i < 1) {
        i += static_cast<float>(GetWorld().Time().DeltaTime()) * rate;
        platform::Transform& t = GetTransform();
        const platform::Vector3 p = t.Position();
        // The share i is taken of the distance still left, not of the whole path; at i = 1 the
        // object lands on endPos.
        t.SetPosition(p + (endPos - p) * std::min(i, 1.0f));
        co_await platform::NextFrame{};
    }
}
