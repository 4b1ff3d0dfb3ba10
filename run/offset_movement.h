#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"
#include "platform/time/task.h"

namespace platform {
class SpriteRenderer;
class Tween;
}  // namespace platform

/// Scrolls the space background's texture at a rate tied to the run speed; still when the run
/// stands still.
class OffsetMovement : public platform::Component {
public:
    using MyDelegate = std::function<void()>;

    /// The tiled background whose texture offset scrolls.
    platform::SpriteRenderer* mat = nullptr;
    /// Further renderers that share mat's texture (the copies that fill wide windows); they
    /// scroll with it.
    std::vector<platform::SpriteRenderer*> sharedWith;
    platform::Vector2 offset;
    /// The horizontal parts a new direction is picked from.
    std::vector<int> offsets{0, 0};
    platform::Tween* A = nullptr;
    /// The direction picked at each new wave.
    platform::Vector2 direction;
    MyDelegate myDelegate;
    platform::SpriteRenderer* objectRendere = nullptr;
    float smoothing = 1;
    platform::Vector3 endPos;

    /// Run speed x 5.
    float GetSpeed() const;
    /// Picks a new direction (offsets[i], 1); called at each new wave.
    void ChangeEffectMovement();
    /// Moves toward endPos over smoothing x 1000 s.
    void ChangeOffset();

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    void Share();
    platform::Task Movement(float time);
};
