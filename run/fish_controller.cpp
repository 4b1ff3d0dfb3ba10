/*
 * Steers an object sideways by dragging. OnUpdate gathers the drag each frame and OnPhysicsStep
 * turns it into tweens for position, tilt and head stretch; the touch points they share are zero
 * when no drag is under way. Nothing is read until the fly-in sets `canMove`.
 */
#include "run/fish_controller.h"

#include <algorithm>
#include <cmath>

#include "hazards/tags.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "run/drag_input.h"

using platform::Vector3;

void FishController::OnFirstFrame() {
    typeMove = MovementType::MOBILE;
    DragInput::FlyIn(*this, 3);
}

void FishController::OnUpdate() {
    if (!DragInput::Update(*this)) return;
    lastPlayerPosition = m_ThisTransform->Position();
    // Zeroed points make the following physics steps take the resting branch instead of steering
    // on.
    firstTouch = lastTouch = {};
    DefaultRotation();
}

void FishController::OnPhysicsStep() {
    if (!m_ThisTransform || !m_Camera) return;
    platform::TweenManager& tweens = GetWorld().Tweens();
    if (firstTouch == Vector3{} || lastTouch == Vector3{}) {
        DefaultRotation();
        return;
    }
    const float dx =
        m_Camera->ScreenToWorldPoint(lastTouch).x - m_Camera->ScreenToWorldPoint(firstTouch).x;
    // The drag is added to where the object stood at its start, not to where it is now, so
    // repeated steps do not pile up. From x 1 a drag of 5 units asks for 6 and is held at 4.3.
    const float target = std::clamp(lastPlayerPosition.x + dx, minX, maxX);
    // The tilt grows with the distance left: a target 0.5 to the right gives -45 * 0.5 = -22.5
    // degrees, and 1 unit or more gives the full -45.
    const float direction =
        std::clamp(minAngleZ * (target - m_ThisTransform->localPosition.x), minAngleZ, maxAngleZ);
    const double step = platform::GameTime::FixedDeltaTime;
    // As for the penguin: the newest tween wins, older ones fade out.
    Turn(tweens, direction);
    // With the default angles the head stretches from 22.5 degrees on, that is, half a unit or
    // more from the target.
    StretchHead(std::abs(direction) >= 0.5f * std::abs(minAngleZ) ? 1.3f : 1);
    platform::Transform* t = m_ThisTransform;
    tweens.To([t] { return t->localPosition.x; }, [t](float x) { t->localPosition.x = x; }, target,
              {.duration = step * speed, .ease = platform::Ease::OutQuad, .target = &Object()});
}

void FishController::DefaultRotation() {
    if (!m_ThisTransform) return;
    // At rest, or on its way there: no new tween per step.
    const bool atRest =
        m_ThisTransform->localEulerAngles.z == 0 && (!head || head->localScale.x == 1);
    // A turn to 0 still running is left to finish; once its time is up and the object is still
    // tilted or stretched, a new one starts.
    if (atRest || (GetWorld().Time().Time() < m_TurnEnds && m_TurnTarget == 0)) return;
    Turn(GetWorld().Tweens(), 0);
    StretchHead(1);
}

void FishController::Turn(platform::TweenManager& tweens, float angleZ) {
    const double duration = platform::GameTime::FixedDeltaTime * rotate_Speed;
    m_TurnTarget = angleZ;
    m_TurnEnds = GetWorld().Time().Time() + duration + GetWorld().Time().DeltaTime();
    tweens.Rotate(*m_ThisTransform, {0, 0, angleZ}, {.duration = duration});
}

void FishController::StretchHead(float scaleX) {
    if (!head) return;
    platform::Transform* h = head;
    GetWorld().Tweens().To([h] { return h->localScale.x; }, [h](float x) { h->localScale.x = x; },
                           scaleX,
                           {platform::GameTime::FixedDeltaTime * rotate_Speed,
                            platform::Ease::OutQuad,
                            0,
                            {},
                            &h->Object()});
}

float FishController::GetRadius() const {
    if (!m_useScaleAsSize) return m_radius;
    const Vector3 scale = GetTransform().LossyScale();
    return std::max(scale.x, scale.y);
}

void FishController::OnCollision(platform::GameObject& other) {
    if (other.Tag() != Tags::obstacle) return;
    // Stops input at once, before the object is destroyed.
    canMove = false;
    GetWorld().Destroy(Object());
}
